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

// One pass by the whole factor: with carry < m after every place (induction
// again), v = carry + m * p[k] < m * 10000 <= 10^16 < 2^64.  The carry out of
// limb 1, below m < 10000^3, is the one, two or three places the product
// gains; the limbs move down by that many, dropping as many lowest ones, and
// the places take the carry's limbs.  The leading count limbs of rec * m, as
// a product exact to its last place would give them.
void trunc_mul_small_grow(TruncNum* rec, int64_t m, int count) {
  assert(count >= 1 && m >= 1 && m < TRUNC_MUL_GROW_MAX);
  const uint64_t um = (uint64_t)m;
  TruncNum* const p = rec + 2;
  uint64_t carry = 0;
  for (int k = count - 1; k >= 0; --k) {
    const uint64_t v = carry + um * (uint64_t)p[k];
    carry = v / TRUNC_BASE;
    p[k] = (TruncNum)(v - TRUNC_BASE * carry);
  }
  int g = 0;
  TruncNum out[3];
  for (uint64_t c = carry; c != 0; c /= TRUNC_BASE) out[g++] = (TruncNum)(c % TRUNC_BASE);
  if (g == 0) return;
  const int kept = g < count ? g : count;
  if (g < count) std::memmove(p + g, p, sizeof(TruncNum) * (size_t)(count - g));
  for (int i = 0; i < kept; i++) p[i] = out[g - 1 - i];
  trunc_len_set(rec, trunc_len_get(rec) + g);
}
