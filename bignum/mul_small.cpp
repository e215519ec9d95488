// SPDX-License-Identifier: MIT
// Multiplication of base-10000 limbs by a small integer.
#include <cassert>
#include <cstdint>
#include <cstring>

#include "bignum/bignum.h"

// By induction carry <= m after every place, so v <= m * 10000: m up to
// 214748 keeps v inside 32 bits.  The quotient by 10000 is taken in unsigned
// integers, a multiplication and a shift, so the chain from place to place is
// an addition, a multiplication and a shift; the products m * p[k] are off it.
void trunc_mul_small(int16_t* p, int m, int hi) {
  assert(m >= 1 && (int64_t)m * TRUNC_BASE <= INT32_MAX && hi >= 0);
  const uint32_t um = (uint32_t)m;
  uint32_t carry = 0;
  for (int k = hi; k >= 0; --k) {
    const uint32_t v = carry + um * (uint32_t)p[k];
    carry = v / TRUNC_BASE;
    p[k] = (int16_t)(v - TRUNC_BASE * carry);
  }
}

// The two units of the length word serve as two zero overflow places ahead of
// limb 1 (unit 0 the higher, unit 1 the lower) during the carry pass; the
// record then moves down by as many places as came out non-zero, dropping its
// lowest one or two limbs, and the length word is written back.
void trunc_mul_small_grow(TruncNum* rec, int m, int count) {
  assert(count >= 2);
  int32_t len = trunc_len_get(rec);
  rec[0] = rec[1] = 0;
  trunc_mul_small(rec, m, count + 1);
  if (rec[0] != 0) {
    len += 2;
    std::memmove(rec + 2, rec, sizeof(TruncNum) * count);
  } else if (rec[1] != 0) {
    len += 1;
    std::memmove(rec + 2, rec + 1, sizeof(TruncNum) * count);
  }
  trunc_len_set(rec, len);
}
