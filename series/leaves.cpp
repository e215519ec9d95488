// SPDX-License-Identifier: MIT
// Leaf pair terms, small-divisor reduction of denominators, list measuring.
//
// Pair term j of atan(1/x) is a_j / (b_j x^(4j+3)) with
//   a_j = (4j+3) x^2 - (4j+1),   b_j = (4j+1)(4j+3) = 16 j^2 + 16 j + 3.
// Both are produced by additive recurrences in doubles, every value an exact
// integer far below 2^53, and written as ExactNums of one to three limbs.
#include <cassert>
#include <cstring>

#include "bignum/fatal.h"
#include "series/series_internal.h"

// Writes v (an integer 0 <= v < 10^15 held exactly in a double) as an ExactNum
// at p; returns the address after the record.  The limbs are the base-100000
// digits of v, split in 64-bit integer arithmetic.
static ExactNum* leaf_write(ExactNum* p, double v) {
  int64_t u = (int64_t)v;
  if (u < EXACT_BASE) {
    p[0] = 1;
    p[1] = (int32_t)u;
    return p + 2;
  }
  if (u < 10000000000LL) {
    p[0] = 2;
    p[1] = (int32_t)(u / EXACT_BASE);
    p[2] = (int32_t)(u % EXACT_BASE);
    return p + 3;
  }
  p[0] = 3;
  p[1] = (int32_t)(u / 10000000000LL);
  p[2] = (int32_t)(u / EXACT_BASE % EXACT_BASE);
  p[3] = (int32_t)(u % EXACT_BASE);
  return p + 4;
}

ExactNum* gen_leaf_terms(ExactNum* start, int x, int count) {
  assert(x >= 2 && x <= 46340 && count >= 0);
  // x^2 < 2^31; 3 x^2 - 1 and the step 4 x^2 - 4 are formed in 64 bits so that
  // no argument of that range overflows (the same values as 32-bit arithmetic
  // for the program's arguments).
  const int32_t s = x * x;
  ExactNum* p = leaf_write(start, (double)s);
  double A = (double)(3 * (int64_t)s - 1);
  const double step = (double)(4 * (int64_t)s - 4);
  double Bv = 3.0;
  double G = 0.0;
  for (int j = 0; j < count; j++) {
    if (A >= 1e15) fatal_exit("error2\n");
    p = leaf_write(p, A);
    A += step;
    // b_j - b_(j-1) = 32 j: G holds 32 j before it is added.
    Bv += G;
    G += 32.0;
    if (Bv >= 1e15) fatal_exit("error1\n");
    p = leaf_write(p, Bv);
  }
  return p;
}

// Long division by a small divisor D from the leading limb, two limbs a step
// (base 10^10), so that the chain through the remainder runs half as many
// steps: with the remainder r < D, a step's value v = r 10^10 + (pair of limbs)
// is below D 10^10 < 10^15, its quotient below 10^10 is two quotient limbs,
// and the quotient is (v M) >> K with M = floor(2^K / D) + 1 and K = 63 +
// floor(log2 D).  That is exact when v e < 2^K, where M D = 2^K + e, 0 < e <=
// D: v M / 2^K then exceeds v / D by v e / (D 2^K) < 1 / D, too little to
// reach the next integer; and v e < D^2 10^10 <= 2^62 D < 2^K for every D
// below 4.6 10^8.  M <= 2^63 + 1 fits 64 bits, the product v M 128.  A single
// limb (an odd count) takes the same step with v = r 100000 + limb.
ExactNum* divide_pairs_small(const ExactNum* in, ExactNum* out, int k, int divisor) {
  assert(divisor > 0 && divisor < EXACT_BASE);
  const uint64_t D = (uint64_t)divisor;
  int K = 63;
  while (((uint64_t)1 << (K - 62)) <= D) K++;  // K = 63 + floor(log2 D)
  const uint64_t M = (uint64_t)(((unsigned __int128)1 << K) / D) + 1;
  const auto quotient = [M, K](uint64_t v) { return (uint64_t)(((unsigned __int128)v * M) >> K); };
  constexpr uint64_t B = EXACT_BASE, B2 = B * B;
  for (int i = 0; i < k / 2; i++) {
    // Numerator: copied unchanged.  out never lies after in, so a forward
    // copy (memmove) is safe even when the lists coincide or out trails in.
    int32_t n = in[0];
    if (out != in) memmove(out, in, (size_t)(n + 1) * sizeof(ExactNum));
    in += n + 1;
    out += n + 1;
    // Denominator: r < divisor after every step.
    n = in[0];
    const ExactNum* a = in + 1;
    uint64_t r = 0;
    int j = 0;
    int32_t len = n;
    if (n > 1 && a[0] < divisor) {
      // The leading quotient limb is zero: drop it (the second is then non-zero).
      r = (uint64_t)a[0];
      j = 1;
      len = n - 1;
    }
    ExactNum* q = out + 1;
    if ((n - j) & 1) {
      const uint64_t v = r * B + (uint64_t)a[j];
      const uint64_t d = quotient(v);
      *q++ = (int32_t)d;
      r = v - d * D;
      j++;
    }
    for (; j < n; j += 2) {
      const uint64_t v = r * B2 + (uint64_t)a[j] * B + (uint64_t)a[j + 1];
      const uint64_t d = quotient(v);
      r = v - d * D;
      const uint64_t hi = d / B;
      q[0] = (int32_t)hi;
      q[1] = (int32_t)(d - hi * B);
      q += 2;
    }
    assert(r == 0);  // the small divisors divide every denominator exactly
    out[0] = len;
    in += n + 1;
    out += len + 1;
  }
  return out;
}

int32_t exact_list_size(const ExactNum* list, int count, int cap) {
  int32_t total = 0;
  for (int i = 0; i < count; i++) {
    int32_t n = list[total];
    if (n > cap) fatal_exit("error01\n");
    total += n + 1;
  }
  return total;
}

int32_t trunc_list_size(const TruncNum* list, int count, int cap) {
  int32_t total = 0;
  for (int i = 0; i < count; i++) {
    int32_t L = trunc_len_get(list + total);
    total += (L < cap ? L : cap) + 2;
  }
  return total;
}
