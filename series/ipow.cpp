// SPDX-License-Identifier: MIT
// Integer powers in 32-bit arithmetic.
#include "series/series.h"

// The powers of ten that fit 32 bits, 10^0 ... 10^9: the callers' base, often
// in loops that search for an exponent, so a lookup rather than a product chain.
static constexpr int32_t POW10[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

int32_t ipow(int base, int e) {
  if (base == 10 && e >= 0 && e <= 9) return POW10[e];
  int32_t r = 1;
  for (int i = 0; i < e; i++) r *= base;
  return r;
}
