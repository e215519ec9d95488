// SPDX-License-Identifier: MIT
// Reciprocal of a TruncNum by Newton's iteration x <- 2x - d x^2.
//
// The first approximation is 1/D in four limbs, D the integer of d's four
// leading limbs, computed in doubles.  The limb counts come from a schedule
// built downward from n by halving (s(j-1) = floor(s(j)/2) + 2), so each step
// goes from a to b <= 2a - 3 limbs and the precision roughly doubles:
//
//   t := leading b limbs of x^2        (from x's first a limbs)
//   t := leading b limbs of d * t      (from the first b limbs of each, in a
//                                       transform of about b points, whose few
//                                       wrapped places are taken off)
//   x := 2x - t                        (limbs a-2 ... b, and on up while it carries)
//
// x's length word L is fixed by the first approximation: 1 - L_d, and the
// value 1/d lies in (10000^(L-1), 10000^L].  For x = (1 - e) / d, t = d x^2 is
// x (1 - e): as far from x as x is from 1/d, a few units of x's limb a, on the
// other side.  So t has x's length word L and the two are subtracted place by
// place, except where x is next to a power of 10000:
//
// - x = 1 0 0 ..., below 1/d: t < x falls below 10000^(L-1) and comes
//   back with length word L - 1.  Its limb k then has the weight of x's limb
//   k + 1: it is read one place down, and its limb b, worth less than a unit
//   of x's limb b, drops out.
// - x = 9999 9999 ... above 1/d: t > x reaches 10000^L and comes back with
//   length word L + 1, one limb short at the bottom.  x is then lowered by one
//   unit of its limb a-1, which takes it below the midpoint of 1/d and
//   10000^L (x starts a step at most a unit of limb a-1 and a few units of
//   limb a above 1/d), and the step's square and product are redone.  The
//   lowered x is still good to a - 1 limbs, and the step squares its error.
//
// The difference 2x - t is formed on limbs a-2 ... b, and its carry or borrow
// goes on up through limbs a-3 ... 1 with the same step w = 2 x_k - t_k + carry
// until a limb absorbs it.  Where x and t have equal leading limbs that is the
// plain carry, and it stops at once but for x's limbs a-2 ... a all 0 or all
// 9999 (a chance of about 10^-12 at random); where they differ (t just across a
// limb boundary from x, like 4 9999 9999 against 5 0000 0001) the step takes
// the difference of the limbs in with it.  Either way the result is exact, as
// long as |x - t| stays below half a unit of limb a-3.
//
// D = 10^12 (d led by 1 0 0 0) is the one head whose 1/D is a power of 10000,
// 10^-12: at or above 1/d, the first step would have to borrow out of limb 1.
// Such a d starts below 1/d instead, from 9999 9999 9999 0000 at length word
// 1 - L_d, where 1/d lies within a unit of limb 3 above it.
//
// Accuracy (in units of x's last limb, against floor(1/d) from d's n limbs):
// t is never above d x^2, so x ends at most one unit below the floor (the unit
// the complement owes, where 1/d is exactly representable); and above it by
// no more than what the truncations take from t.  The square keeps b limbs
// from its first place whatever its leading limb, so when d's leading limb d1
// is 100 or less (x's leading limb 100 or more) x^2 keeps b limbs of the same
// weight as x's and d x^2 loses up to d1 + 1 units; otherwise under one.  With
// the product's own truncation the excess is at most 2 units, or d1 + 2.
#include <cassert>

#include "bignum/bignum_internal.h"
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

void trunc_reciprocal(const TruncNum* d, TruncNum* x, TruncNum* t, int n, double* scratch) {
  const TruncNum* dl = trunc_limbs_at(d);
  TruncNum* xl = trunc_limbs_at(x);
  assert(n >= 4 && dl[1] != 0);

  // ---- first approximation: 1/D to four limbs ----
  int32_t len;
  if (dl[1] == 1 && dl[2] == 0 && dl[3] == 0 && dl[4] == 0) {
    // D = 10^12: 1 - 10^-12 in place of 1/D = 10^-12, below 1/d.
    len = 1 - trunc_len_get(d);
    xl[1] = xl[2] = xl[3] = TRUNC_MAX_LIMB;
    xl[4] = 0;
  } else {
    double v = 0;
    for (int k = 1; k <= 4; ++k) {
      v = v + dl[k];
      v = v * TRUNC_BASE;
    }
    v = v * TRUNC_BASE_INV;
    v = 1 / v;
    len = 4 - trunc_len_get(d);
    v = v * TRUNC_BASE;
    while ((int64_t)v == 0) {
      --len;
      v = v * TRUNC_BASE;
    }
    for (int k = 1; k <= 4; ++k) {
      const int limb = (int)v;
      xl[k] = (int16_t)limb;
      v = v - limb;
      v = v * TRUNC_BASE;
    }
  }
  trunc_len_set(x, len);
  assert(len == 1 - trunc_len_get(d) && xl[1] != 0);

  // ---- Newton steps along the schedule ----
  int s[32];
  const int steps = trunc_reciprocal_schedule(n, s);
  for (int j = 0; j < steps; ++j) {
    const int a = s[j], b = s[j + 1];
    trunc_square_fft(x, t, a, b, scratch);
    trunc_mul_fft_wrap(d, t, t, b, b, b, scratch);
    int up = trunc_len_get(t) - len;
    while (up > 0) {
      // t reached 10000^L: lower x by one unit of limb a-1 and redo the step.
      int k = a - 1;
      for (; xl[k] == 0; --k) xl[k] = TRUNC_MAX_LIMB;
      --xl[k];
      assert(k > 1 || xl[1] != 0);
      trunc_square_fft(x, t, a, b, scratch);
      trunc_mul_fft_wrap(d, t, t, b, b, b, scratch);
      up = trunc_len_get(t) - len;
    }
    assert(up == 0 || up == -1);
    newton_correct(x, t, a, b, -up);
  }
}

// t's limb k - shift faces x's limb k (none for k <= shift).  Limbs a+1 ... b
// of x count as zero, so 2x - t is -t there: the nines' complement, one unit
// of limb b low.  The borrow of -1 that the complement owes enters at limb a;
// limbs a, a-1, a-2 take the full step, and limbs a-3 ... 1 take it while a
// carry or borrow is left.
void newton_correct(TruncNum* x, const TruncNum* t, int a, int b, int shift) {
  assert(a >= 3 && b >= a && (shift == 0 || shift == 1));
  TruncNum* xl = trunc_limbs_at(x);
  const TruncNum* tl = trunc_limbs_at(t) - shift;  // tl[k] faces xl[k], k > shift
  for (int k = b; k > a; --k) xl[k] = (int16_t)(TRUNC_MAX_LIMB - tl[k]);
  int carry = -1;
  for (int k = a; k >= 1 && (carry != 0 || k >= a - 2); --k) {
    int w = 2 * xl[k] - (k > shift ? tl[k] : 0) + carry;  // -10000 <= w <= 19999
    if (w < 0) {
      w += TRUNC_BASE;
      carry = -1;
    } else if (w > TRUNC_MAX_LIMB) {
      w -= TRUNC_BASE;
      carry = 1;
    } else {
      carry = 0;
    }
    xl[k] = (int16_t)w;
  }
  // 2x - t lies in [10000^(L-1), 10000^L): nothing carries out of limb 1.
  assert(carry == 0 && xl[1] != 0);
}
