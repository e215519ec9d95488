// SPDX-License-Identifier: MIT
// Where the reciprocal's schedule turns over: the cases its tests and the
// quotient's put divisors at.
#pragma once
#include <algorithm>
#include <vector>

#include "bignum/bignum_internal.h"

// The places k = s - 3 ... s + 1 of every count s of trunc_reciprocal's
// schedule for n, those in 1 .. n-1, each once, in the order first met.
inline std::vector<int> schedule_places(int n) {
  int s[32];
  const int steps = trunc_reciprocal_schedule(n, s);
  std::vector<int> places;
  for (int j = 0; j <= steps; ++j)
    for (int k = s[j] - 3; k <= s[j] + 1; ++k)
      if (k >= 1 && k < n && std::find(places.begin(), places.end(), k) == places.end()) places.push_back(k);
  return places;
}
