// SPDX-License-Identifier: MIT
// Reciprocal of a TruncNum by Newton's iteration x <- x + x (1 - d x).
//
// The first approximation is 1/D in four limbs, D the integer of d's four
// leading limbs, computed in doubles.  The limb counts come from a schedule
// built downward from n by halving (s(j-1) = floor(s(j)/2) + 2), so each step
// goes from a to b <= 2a - 3 limbs and the precision roughly doubles:
//
//   e := 1 - d x     (d's first b limbs by x's a: only the places where the
//                     residual lies, a-2 ... b+2, in a window of the product)
//   c := x e         (x's a limbs by e's few more than b - a, to x's limb b+1)
//   x := x + c       (limbs a+1 ... b, and on up while it carries; limb b+1
//                     of the sum is dropped, its floor taken)
//
// x's length word L is fixed by the first approximation: 1 - L_d, and the
// value 1/d lies in (10000^(L-1), 10000^L].  Place p of d x (place 1 the carry
// out, as in trunc_mul_fft) weighs 10000^(1-p), so d x = 1 - e has places
// 1 0 0 ... or 0 9999 9999 ... down to about place a, and e is the rest.  Both
// products are cyclic convolutions of about b points where the whole products
// take 2b and more: the window's (trunc_mul_window) leading places, known to
// cancel, and the few that wrap are summed directly; x is transformed once for
// the two products.
//
// Error, for x = (1 - f)/d with d read to b limbs: x + x(1 - d x) =
// (1 - f^2)/d, below 1/d.  x starts the step within a few units of its limb a
// of 1/d (or, against d's first b limbs, within a unit of d's limb a), so
// |f| < 10 * 10000^(1-a) and f^2 / d is below 0.01 units of x's limb b (b <= 2a - 3).
// The window is at most one unit of place b+2 off (its guard places), c at
// most two units of x's limb b+1 (its own) and a few of limb b+2 (from the
// window): the sum lies within 0.012 units of limb b of 1/d, and its floor is
// floor(1/d) or, where 1/d lies that close to a multiple of the unit, one unit
// to either side.  x stays in (10000^(L-1), 10000^L): for e > 0 the correction
// only raises x, for e < 0 it only lowers it and stops short of (1 - f^2)/d,
// which lies above 10000^(L-1) (d read to b limbs has 1/d at least a unit of
// x's limb b+1 above it).
//
// D = 10^12 (d led by 1 0 0 0) is the one head whose 1/D is a power of 10000,
// 10^-12, which x's length word cannot hold.  Such a d starts below 1/d
// instead, from 9999 9999 9999 0000 at length word 1 - L_d, where 1/d lies
// within a unit of limb 3 above it.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/limb_runs.h"
#include "bignum/transform.h"

// x := x + x (1 - d x) from x's first a limbs to b, d read to b limbs; t holds
// the window of d x, then |e|, then |c|.
static void newton_step(const TruncNum* d, TruncNum* x, TruncNum* t, int a, int b, double* scratch) {
  assert(a >= 4 && b >= a && b <= 2 * a);
  TruncNum* xl = trunc_limbs_at(x);
  const int32_t L = trunc_len_get(x);

  // ---- e = 1 - d x on places lo ... hi, modulo 10000^(hi - lo + 1) ----
  // |e| is below a unit of place a - 1, so the window's digits are those of
  // |e| (e <= 0) or of 10000^W - e (e > 0), the first ones 0 or 9999.
  const int lo = a - 2, hi = b + 2, W = hi - lo + 1;
  const int N = trunc_mul_window_length(b, a, lo, hi);
  assert(2 * N <= FFT_SCRATCH_DOUBLES);
  double* const spectrum = scratch + N;
  trunc_cyclic_spectrum(x, a, N, spectrum);
  int16_t* const w = t;  // w[k - lo]: place k
  trunc_mul_window_against(d, x, spectrum, b, a, lo, hi, w, scratch, N);
  const bool positive = w[0] >= TRUNC_BASE / 2;
  assert(w[0] == (positive ? TRUNC_MAX_LIMB : 0));
  if (positive) {
    // e = 10000^W - (the digits): the nines' complement plus one.
    int carry = 1;
    for (int k = W - 1; k >= 0; --k) {
      const int v = TRUNC_MAX_LIMB - w[k] + carry;
      carry = v > TRUNC_MAX_LIMB;
      w[k] = (int16_t)(v - TRUNC_BASE * carry);
    }
  }
  int f = 0;  // first non-zero digit of |e|
  while (f < W && w[f] == 0) ++f;
  for (int k = b; k > a; --k) xl[k] = 0;
  if (f == W) return;  // d x = 1 to the window's last place

  // ---- c = x |e| to x's limb b + 1 ----
  // |e| as a record: limb 1 at place lo + f, weight 10000^(1 - lo - f).  c's
  // limb j faces x's limb j + off, off = L - L_c: -L_e, or one more for a
  // zero leading place; ne limbs reach x's limb b + 1 either way.
  assert(f >= 2);
  const int ne = W - f;
  std::memmove(t + 2, w + f, sizeof(TruncNum) * ne);
  TruncNum* const e = t;
  trunc_len_set(e, 2 - lo - f);
  // The same length serves: ne <= b - a + 3 and N >= b - a + 9, N >= b - 27.
  const int lc = ne;
  assert(a < N && ne + a - N <= TRUNC_WRAP_MAX && lc + 4 < N);
  trunc_mul_wrap_against(e, x, spectrum, e, ne, a, lc, scratch, N);
  const int off = L - trunc_len_get(e);
  assert(off == lo + f - 2 || off == lo + f - 1);
  const TruncNum* cl = trunc_limbs_at(e);  // cl[j] faces xl[j + off]

  // ---- x := floor(x + c) or floor(x - c) on limbs 1 ... b (a+1 ... b are 0 here) ----
  // c's limbs past limb b (all of them when x is already good to b limbs)
  // are dropped: -c there borrows a unit from limb b unless all zero.
  int carry = 0;
  if (positive) {
    carry = trunc_limbs_add(xl, cl, off, off + 1, b, 0);
  } else {
    for (int j = b + 1 - off > 1 ? b + 1 - off : 1; j <= lc && carry == 0; ++j) carry = cl[j] != 0 ? -1 : 0;
    carry = trunc_limbs_sub(xl, cl, off, off + 1, b, carry);
  }
  carry = trunc_limbs_carry(xl, off < b ? off : b, carry);
  // x + c stays in (10000^(L-1), 10000^L): nothing carries out of limb 1.
  assert(carry == 0 && xl[1] != 0);
}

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
  for (int j = 0; j < steps; ++j) newton_step(d, x, t, s[j], s[j + 1], scratch);
}
