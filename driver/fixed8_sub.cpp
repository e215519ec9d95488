// SPDX-License-Identifier: MIT
// Subtraction of Fixed8 vectors (base 10^8, word 1 most significant).
#include "driver/driver.h"

void fixed8_sub(const Fixed8* a, const Fixed8* b, Fixed8* out) {
  int32_t borrow = 0;
  // Word i of a and b is read before out[i] is written, so out may be a or b.
  for (int i = FIXED8_WORDS; i >= 0; i--) {
    int32_t v = a[i] - b[i] - borrow;
    borrow = v < 0;
    out[i] = borrow ? v + FIXED8_BASE : v;
  }
}
