// SPDX-License-Identifier: MIT
// Integer powers in 32-bit arithmetic.
#include "series/series.h"

int32_t ipow(int base, int e) {
  int32_t r = 1;
  for (int i = 0; i < e; i++) r *= base;
  return r;
}
