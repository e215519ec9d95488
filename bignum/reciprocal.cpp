// SPDX-License-Identifier: MIT
// Reciprocal of a TruncNum by Newton's iteration x <- 2x - d x^2.
//
// The first approximation is 1/D in four limbs, D the integer of d's four
// leading limbs, computed in doubles.  The limb counts come from a schedule
// built downward from n by halving (s(j-1) = floor(s(j)/2) + 2), so each step
// goes from a to b <= 2a - 3 limbs and the precision roughly doubles:
//
//   t := leading b limbs of x^2        (from x's first a limbs)
//   t := leading b limbs of d * t      (from the first b limbs of each)
//   x := 2x - t                        (limbs a-2 ... b only)
//
// x's length word is fixed by the first approximation.  The step relies on
// t = d x^2 ~ x carrying the same length word as x, so that their limbs align
// place by place, and on t agreeing with x in limbs 1 ... a-3, with no
// carry or borrow out of limb a-2.  That fails when x's limbs a-2 ... a are
// all zero and t >= x, for the unit the complement owes (and any excess of t)
// would have to be borrowed past limb a-2, where it is dropped.  It happens at
// the first step whenever 1/D is exactly one limb followed by three zeros
// (D = c 10^12 with c dividing 10^4, or D = 1.25 10^12, ...), whatever the
// later limbs of d; at a later step only by the chance of three zero limbs,
// about 10^-12.
//
// Accuracy: the square keeps b limbs from its first place whatever its leading
// limb, so when x's leading limb x1 is just above 100, x^2 leads with 1 and
// the result can lie up to about 10000 / x1 units of the last limb above
// 1/d; otherwise it is within a unit or two.
#include <cassert>

#include "bignum/bignum_internal.h"
#include "bignum/fatal.h"
#include "bignum/transform.h"

int trunc_reciprocal_schedule(int n, int* s) {
  assert(n >= 1 && n < (1 << 30));
  int i = 0;
  for (int64_t p = 1; p < (int64_t)n + 1; p *= 2) ++i;
  assert(i + 1 <= 32);
  s[i] = n;
  for (int j = i; j > 0; --j) s[j - 1] = s[j] / 2 + 2;
  return i;
}

// True when the first approximation is exactly 1/D and one limb followed by
// zeros: x's limbs 2 ... 4 are zero and D has no prime factors but 2 and 5.
// At most a few dozen divisions, and only when the three limbs are zero.
static bool trunc_reciprocal_exact_start(const TruncNum* d, const TruncNum* x) {
  const TruncNum* dl = trunc_limbs_at(d);
  const TruncNum* xl = trunc_limbs_at(x);
  if (xl[2] != 0 || xl[3] != 0 || xl[4] != 0) return false;
  int64_t D = (((int64_t)dl[1] * 10000 + dl[2]) * 10000 + dl[3]) * 10000 + dl[4];
  while (D % 2 == 0) D /= 2;
  while (D % 5 == 0) D /= 5;
  return D == 1;
}

void trunc_reciprocal(const TruncNum* d, TruncNum* x, TruncNum* t, int n, double* scratch) {
  const TruncNum* dl = trunc_limbs_at(d);
  TruncNum* xl = trunc_limbs_at(x);
  assert(n >= 4 && dl[1] != 0);

  // ---- first approximation: 1/D to four limbs ----
  double v = 0;
  for (int k = 1; k <= 4; ++k) {
    v = v + dl[k];
    v = v * 10000;
  }
  v = v * 0.0001;
  v = 1 / v;
  int32_t len = 4 - trunc_len_get(d);
  v = v * 10000;
  while ((int64_t)v == 0) {
    --len;
    v = v * 10000;
  }
  for (int k = 1; k <= 4; ++k) {
    const int limb = (int)v;
    xl[k] = (int16_t)limb;
    v = v - limb;
    v = v * 10000;
  }
  trunc_len_set(x, len);
  // The Newton steps below cannot start from such an x (see the top of this file).
  if (trunc_reciprocal_exact_start(d, x)) fatal_exit("error06\n");

  // ---- Newton steps along the schedule ----
  int s[32];
  const int steps = trunc_reciprocal_schedule(n, s);
  for (int j = 0; j < steps; ++j) {
    const int a = s[j], b = s[j + 1];
    trunc_square_fft(x, t, a, b, scratch);
    trunc_mul_fft(d, t, t, b, b, b, scratch);
    newton_correct(x, t, a, b);
  }
}

// Limbs a+1 ... b of x count as zero, so 2x - t is -t there: the nines'
// complement, one unit of limb b low.  The borrow of -1 that the complement
// owes enters at limb a; limbs a, a-1, a-2 are corrected and the carry or
// borrow out of limb a-2 is not applied (t agrees with x before it).
void newton_correct(TruncNum* x, const TruncNum* t, int a, int b) {
  assert(a >= 3 && b >= a);
  TruncNum* xl = trunc_limbs_at(x);
  const TruncNum* tl = trunc_limbs_at(t);
  for (int k = b; k > a; --k) xl[k] = (int16_t)(9999 - tl[k]);
  int borrow = -1;
  for (int k = a; k >= a - 2; --k) {
    int w = 2 * xl[k] - tl[k] + borrow;  // -10000 <= w <= 19999
    if (w < 0) {
      w += 10000;
      borrow = -1;
    } else if (w > 9999) {
      w -= 10000;
      borrow = 1;
    } else {
      borrow = 0;
    }
    xl[k] = (int16_t)w;
  }
}
