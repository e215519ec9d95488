// SPDX-License-Identifier: MIT
// The first exact level in machine integers: leaves of one to three limbs,
// merged and divided in 128-bit arithmetic and written as limbs once.
//
// A pair of leaves gives T = R a_L b_R + a_R b_L and B = b_L b_R / divisor,
// the records exact_level_merge and then divide_pairs_small write, computed
// from the values instead of through the products' column passes.  Each record
// of the input is below 100000^3 = 10^15 and R too, so a value is one 64-bit
// word; T and B must stay below 2^128 (a precondition, asserted).  The exact
// division by the odd divisor is the product with its inverse modulo 2^128.
// The limbs come from splitting a value into three words below 10^15 (two
// 128-bit divisions by 10^15) and each word into three limbs.
#include <cassert>
#include <cstring>

#include "bignum/fatal.h"
#include "series/series_internal.h"

typedef unsigned __int128 U128;

static constexpr uint64_t BASE3 = (uint64_t)EXACT_BASE * EXACT_BASE * EXACT_BASE;  // 10^15

// The value of an ExactNum of at most three limbs.
static inline uint64_t small_value(const ExactNum* rec) {
  uint64_t v = 0;
  for (int i = 1; i <= rec[0]; i++) v = v * EXACT_BASE + (uint64_t)rec[i];
  return v;
}

// Writes v < 10^15 as exactly three limbs at o (leading zeros included).
static inline void write3(ExactNum* o, uint64_t v) {
  const uint64_t hi = v / ((uint64_t)EXACT_BASE * EXACT_BASE);
  const uint64_t rest = v - hi * ((uint64_t)EXACT_BASE * EXACT_BASE);
  o[0] = (int32_t)hi;
  o[1] = (int32_t)(rest / EXACT_BASE);
  o[2] = (int32_t)(rest % EXACT_BASE);
}

// Writes v >= 1 as an ExactNum at p, leading limb non-zero; returns the
// position after the record.
static ExactNum* write_value(ExactNum* p, U128 v) {
  ExactNum limbs[9];
  const U128 q = v / BASE3;
  const uint64_t w0 = (uint64_t)(v - q * BASE3);
  const uint64_t w2 = (uint64_t)(q / BASE3);
  const uint64_t w1 = (uint64_t)(q - (U128)w2 * BASE3);
  assert(w2 < BASE3);
  write3(limbs, w2);
  write3(limbs + 3, w1);
  write3(limbs + 6, w0);
  int first = 0;
  while (first < 8 && limbs[first] == 0) first++;
  const int n = 9 - first;
  p[0] = n;
  std::memcpy(p + 1, limbs + first, sizeof(ExactNum) * (size_t)n);
  return p + n + 1;
}

// The inverse of an odd d modulo 2^128, by Newton's iteration (each step
// doubles the bits that are right; d itself is right to 3 bits).
static U128 inverse_mod_2_128(uint64_t d) {
  U128 inv = d;
  for (int i = 0; i < 6; i++) inv *= 2 - (U128)d * inv;
  return inv;
}

ExactNum* exact_level_merge_small(ExactNum* out, const ExactNum* R, const ExactNum* in, int count, int divisor) {
  assert(R[0] <= 3 && divisor >= 1 && (divisor & 1) == 1);
  const uint64_t r = small_value(R);
  const U128 inv = inverse_mod_2_128((uint64_t)divisor);
  ExactNum* p = out;
  for (int i = 0; i < count / 2; i++) {
    const ExactNum* TL = in;
    const ExactNum* BL = exact_next(TL);
    const ExactNum* TR = exact_next(BL);
    const ExactNum* BR = exact_next(TR);
    assert(TL[0] <= 3 && BL[0] <= 3 && TR[0] <= 3 && BR[0] <= 3);
    const uint64_t tl = small_value(TL), bl = small_value(BL), tr = small_value(TR), br = small_value(BR);
    in = exact_next(BR);
    U128 t = 0, b = 0;
    [[maybe_unused]] bool over = __builtin_mul_overflow((U128)r * tl, (U128)br, &t);
    over |= __builtin_add_overflow(t, (U128)tr * bl, &t);
    assert(!over);
    b = (U128)bl * br;
    const U128 q = b * inv;  // b / divisor, the division being exact
    assert(q * divisor == b && q <= b);
    p = write_value(p, t);
    p = write_value(p, q);
  }
  if (count & 1) {
    // Trailing node (R T, B), B not divided (as divide_pairs_small leaves it).
    const ExactNum* B = exact_next(in);
    assert(in[0] <= 3 && B[0] <= 3);
    const uint64_t tv = small_value(in), bv = small_value(B);
    p = write_value(p, (U128)r * tv);
    p = write_value(p, bv);
  }
  return p;
}
