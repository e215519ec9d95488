// SPDX-License-Identifier: MIT
// Quotient of two TruncNums with the last Newton step folded into the
// product by the numerator (Karp and Markstein):
//
//   y  := 1/d to h limbs           (trunc_reciprocal, h the schedule's last
//                                   count below n, about n/2)
//   q0 := leading h limbs of t y   (t's first h limbs)
//   r  := t - d q0                 (signed, small: |r| ~ |t/d - q0| d)
//   q  := q0 + y r                 (to n limbs)
//
// With y = (1 + e)/d and q0 = (t/d)(1 + f), y r = (1 + e)(t/d - q0), so
// q = t/d - e (t/d - q0) = (t/d)(1 + e f): the step squares the error as a
// Newton step does.  Its three products take transforms of about n points:
// t y and y r are n/2 by n/2 limbs with a few wrapped places
// (trunc_mul_wrap_against, y transformed once for both), and of d q0 only the window of places where r lies
// is formed (trunc_mul_window), where the reciprocal to n limbs and a
// product by it cost a square of n/2 limbs kept to n and two products of n
// by n limbs, at 2n points each.
//
// Error, in units of q's last limb against the quotient of t's and d's first
// n limbs (floor(T / D) for the integers T, D of those limbs, aligned to q's
// length word): |e| and |f| are below 4 * 10000^(1-h) (y within a
// unit of its limb h, t cut to h limbs and q0 to h limbs), so e f is below
// 16 * 10000^(2-2h) <= 16 * 10000^(-n-1), as h = floor(n/2) + 2, under two
// thousandths of a unit.  r is exact but for the guard places of d q0 at
// position n + 2 of t's frame, and y r is kept to one limb past q's last, at
// most a unit of that limb below: the sum, taken to n + 1 limbs, is within 0.002
// units of limb n of the true quotient, and cutting it to n limbs gives the
// floor or, where the quotient lies within that much of a multiple of the
// unit, one unit to either side.
//
// Frames: t's limb k (k >= 1) weighs 10000^(E - k), E = t's length word; the
// difference t - d q0 is formed on positions h - 12 ... n + 2 of that frame
// (1 ... n + 2 for small n), modulo 10000 to the number of positions, which
// holds r as |r| is far below the top.  The sum is formed on positions
// 1 ... n + 1 of q0's frame, F = q0's length word.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/limb_runs.h"
#include "bignum/transform.h"

int trunc_quotient_half(int n) {
  int s[32];
  const int steps = trunc_reciprocal_schedule(n, s);
  return s[steps - 1];
}

void trunc_quotient(const TruncNum* t, const TruncNum* d, TruncNum* q, TruncNum* work, int n, double* scratch) {
  assert(n >= 16);
  const int h = trunc_quotient_half(n);
  assert(2 * h - 2 >= n && h < n);
  TruncNum* const y = work;               // 1/d, h limbs
  TruncNum* const q0 = y + (h + 2);       // the reciprocal's work record, then q0
  TruncNum* const p = q0 + (h + 2);       // the window of d q0, up to n + 3 places
  TruncNum* const r = p + (n + 5);        // |t - d q0|, up to n + 3 limbs
  TruncNum* const c = r + (n + 5);        // y |r|, up to n + 1 limbs
  TruncNum* const acc = c + (n + 3);      // acc[k]: position k of the sum, 0 ... n + 1
  assert(acc + (n + 2) <= work + trunc_quotient_work(n));

  trunc_reciprocal(d, y, q0, h, scratch);
  // y's spectrum serves t y and y r, kept at the scratch's end, past what the
  // window's product uses.
  const int N = trunc_mul_wrap_length(h, h, h);
  double* const spectrum = scratch + (FFT_SCRATCH_DOUBLES - N);
  trunc_cyclic_spectrum(y, h, N, spectrum);
  trunc_mul_wrap_against(t, y, spectrum, q0, h, h, h, scratch, N);

  // ---- r = t - d q0 on positions klo ... n + 2 of t's frame ----
  // Position k faces place k + delta of d q0 (d's n limbs by q0's h), whose
  // window klo ... n + 2 comes modulo 10000^(n + 3 - klo): r is far below
  // its top (|r| under a few units of position h - 2), so the window's
  // difference is r itself or, read from the top digit, r + 10000^(n + 3 - klo).
  const int32_t E = trunc_len_get(t), F = trunc_len_get(q0);
  const int delta = trunc_len_get(d) + F - E;
  assert(delta == 0 || delta == 1);
  const int klo = h > 13 ? h - 12 : 1;
  const int W = n + 3 - klo;  // window positions, pw[k - klo]
  int16_t* const pw = p;
  assert(2 * trunc_mul_window_length(n, h, klo + delta, n + 2 + delta) + N <= FFT_SCRATCH_DOUBLES);
  trunc_mul_window(d, q0, n, h, klo + delta, n + 2 + delta, pw, scratch);
  const TruncNum* tl = trunc_limbs_at(t);
  TruncNum* rl = trunc_limbs_at(r);  // rl[k - klo + 1] holds position k for now
  int borrow = 0;
  for (int k = n + 2; k >= klo; --k) {
    int v = (k <= n ? tl[k] : 0) - pw[k - klo] + borrow;
    borrow = v < 0 ? -1 : 0;
    rl[k - klo + 1] = (int16_t)(v - TRUNC_BASE * borrow);
  }
  const bool negative = rl[1] >= TRUNC_BASE / 2;
  assert(rl[1] == (negative ? TRUNC_MAX_LIMB : 0) && rl[2] == rl[1]);
  if (negative) {
    // |r| = 10000^W - (the digits): the nines' complement plus one.
    int carry = 1;
    for (int k = W; k >= 1; --k) {
      int v = TRUNC_MAX_LIMB - rl[k] + carry;
      carry = v > TRUNC_MAX_LIMB;
      rl[k] = (int16_t)(v - TRUNC_BASE * carry);
    }
    assert(carry == 0);
  }
  int f = klo;  // first non-zero position of |r|
  while (f <= n + 2 && rl[f - klo + 1] == 0) ++f;

  // ---- acc = q0 + sign * y |r| on positions 1 ... n + 1 of q0's frame ----
  const TruncNum* ql = trunc_limbs_at(q0);
  acc[0] = 0;
  std::memcpy(acc + 1, ql + 1, sizeof(TruncNum) * h);
  std::memset(acc + h + 1, 0, sizeof(TruncNum) * (n + 1 - h));
  if (f <= n + 2) {
    // r as a record: limb 1 at position f, weight 10000^(E - f).
    assert(f >= h - 8);
    const int nr = n + 3 - f;
    std::memmove(rl + 1, rl + 1 + (f - klo), sizeof(TruncNum) * nr);
    trunc_len_set(r, E - f + 1);
    // c's limb j at position j + off of q0's frame, off = F - c's length word,
    // which is F - (y's + r's length words) or one more: lc limbs reach n + 1.
    const int off0 = F - (trunc_len_get(y) + trunc_len_get(r));
    int lc = n + 1 - off0;
    if (lc > h + nr - 1) lc = h + nr - 1;
    if (lc > n + 1) lc = n + 1;
    if (lc >= 1) {
      if (nr < N && lc + 4 < N && nr + h - N <= TRUNC_WRAP_MAX)
        trunc_mul_wrap_against(r, y, spectrum, c, nr, h, lc, scratch, N);
      else
        trunc_mul_fft_wrap(y, r, c, h, nr, lc, scratch);
      const int off = F - trunc_len_get(c);
      assert(off >= 1 && (off == off0 || off == off0 + 1));
      // c's limb j at position j + off; those past position n + 1 are dropped.
      const TruncNum* cl = trunc_limbs_at(c);
      const int last = off + lc < n + 1 ? off + lc : n + 1;
      const int carry = negative ? trunc_limbs_sub(acc, cl, off, off + 1, last, 0)
                                 : trunc_limbs_add(acc, cl, off, off + 1, last, 0);
      acc[0] = (int16_t)trunc_limbs_carry(acc, off < last ? off : last, carry);
      assert(acc[0] >= 0);
    }
  }

  // ---- q: n limbs of acc from its first non-zero position ----
  TruncNum* out = trunc_limbs_at(q);
  int first = 0;
  while (acc[first] == 0) ++first;
  assert(first <= 2);
  std::memcpy(out + 1, acc + first, sizeof(TruncNum) * n);
  trunc_len_set(q, F + 1 - first);
}
