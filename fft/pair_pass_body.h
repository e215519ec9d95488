// SPDX-License-Identifier: MIT
// The real DFT's pair passes and the convolutions' product passes, written
// once for a register V of one, two or four complex values.  Private to fft/:
// fft/real_dft.cpp and fft/real_conv.cpp build them with one value a register
// (C2, the portable path), fft/real_pairs_avx2.cpp with two (C4) and
// fft/real_pairs_avx512.cpp with four (C8; two below 32 doubles).  Every pair
// sees the same operations at every width, the wide vocabularies fusing the
// complex products and the recurrence steps, so the tiers agree to rounding.
//
// A step takes the L pairs k - L + 1 ... k of one register (doubles 2(k-L+1)
// .. 2k+1) with their twiddles in one register of V, and their mirrors, the
// register at n - 2k, whose values come in the other order (cx_reverse).
#pragma once

#include <cassert>
#include <cmath>

#include "fft/butterfly.h"
#include "fft/complex2.h"
#include "fft/sincos_pi.h"

// The pair arithmetic on values held in registers: zp the values at p, zq
// their mirrors in the same order; x = zp - conj zq, y = w x, zp -= y, zq += conj y.
template <class V>
static inline void real_pair_turn(V* zp, V* zq, const CxFactor<V>& w) {
  const V y = cx_mul(cx_sub_conj(*zp, *zq), w);
  *zp = *zp - y;
  *zq = cx_add_conj(*zq, y);
}

// The pairs of one register at p and their mirrors at q (q .. q + 2L - 1, in
// the other order) with their twiddles w.
template <class V>
static inline void real_pair_regs(double* a, int p, int q, const CxFactor<V>& w) {
  V zp = cx_load_as<V>(a + p), zq = cx_reverse(cx_load_as<V>(a + q));
  real_pair_turn(&zp, &zq, w);
  cx_store(a + p, zp);
  cx_store(a + q, cx_reverse(zq));
}

// ---- The twiddle walk ----
//
// The L = 1, 2 or 4 pairs k - L + 1 ... k of a step share one register V, and
// so do their twiddles: W = (r(k-L+1), ..., r(k)), r(k) = w(k) - 1/2 =
// (-sin t, cos t)/2 the rotating part (t = 2 pi k/n).  Registers L pairs
// apart follow the identity of the carried values D and E, at L times the
// angle:
//   r(k-L) = r(k+L) - 2 i sin(L alpha) r(k),  alpha = 2 pi/n,
// so W_next = W_prev - 2 i sin(L alpha) W: one lane swap and one multiply-add
// (fused in the wide vocabularies) per L pairs; with L = 1 these are D and E
// themselves, each advanced from the other.  The registers are carried as
// differences from the block's base R = (r(K), ..., r(K)), which the identity
// advances just the same (the step takes the rotating values R + difference):
// their rounding errors are far smaller than those of the twiddles, so the
// twiddles do not drift over a block.  The backward pass carries conj r,
// which follows the same identity with the sign of the step turned: every
// value it carries is the exact conjugate of the forward one (sign changes
// are exact, and a multiply-add of negated operands is the negated one).
// Restarts from the library every 128 pairs (so no register is advanced more
// than 128 / L times), and at n = 512 every 64 pairs with four values a
// register (see below).
//
// Each step waits for the last one's register (a lane swap and a
// multiply-add), about as long as the step's own work takes, so two
// consecutive blocks go side by side, one step of each per loop turn: the same
// twiddles and pairs, two independent chains.  The second block is never
// longer than the first.
//
// pair(p, q, W) is called for the registers of pairs k - L + 1 ... k at p =
// 2(k - L + 1) and their mirrors at q = n - 2k, W their twiddles (conjugated
// backward), with W of type V; at the end with W of type C4 for pairs 2 and 3
// (four values a register) and of type C2 for pair 1.  Every pair 1 <= k <
// n/4 once.  n >= 8 (C2, C4), n >= 32 (C8).

// (x, y, x, y, ...) as a register of V.
template <class V>
static inline V pair_lanes(double x, double y) {
  V v;
  for (int i = 0; i < static_cast<int>(sizeof(V) / sizeof(double)); i += 2) {
    v[i] = x;
    v[i + 1] = y;
  }
  return v;
}

template <class V, bool backward, class Pair>
static inline void real_pair_walk(int n, Pair pair) {
  constexpr int L = sizeof(V) / sizeof(C2);
  static_assert(L == 1 || L == 2 || L == 4, "one, two or four values a register");
  assert(n >= (L == 4 ? 32 : 8));
  const C2 hw = sincos_pi_inv(n);  // h = pi/n
  const double sin_h = hw[1], cos_h = hw[0];
  const double cm = -2 * sin_h * sin_h;     // cos alpha - 1
  const double s1 = 2 * sin_h * cos_h;      // sin alpha
  const double c2m = -2 * s1 * s1;          // cos 2 alpha - 1
  const double s2 = 2 * s1 * (1 + cm);      // sin 2 alpha
  const double sg = backward ? -1.0 : 1.0;  // conj r: imaginary parts negated
  // (cos j alpha - 1, sin j alpha) for j = 1 ... L.
  double cj[5] = {0, cm, c2m, 0, 0}, sj[5] = {0, s1, s2, 0, 0};
  if constexpr (L == 4) {
    cj[3] = c2m + cm + c2m * cm - s2 * s1;
    sj[3] = s2 + s1 + s2 * cm + s1 * c2m;
    cj[4] = -2 * s2 * s2;
    sj[4] = 2 * s2 * (1 + c2m);
  }
  const double st = 2 * sj[L] * sg;
  const V step = pair_lanes<V>(st, -st);  // -2 i sin(L alpha) r = 2 sin(L alpha) (r.i, -r.r)
  const V half = pair_lanes<V>(0.5, 0);
  auto cx = [&](double re, double im) { return C2{re, sg * im}; };
  // r(K) (rr, ri) turned by j alpha, less r(K).
  auto turn = [&](double rr, double ri, int j) {
    const double c = cj[j < 0 ? -j : j], s = j < 0 ? -sj[-j] : sj[j];
    return cx(rr * c - ri * s, rr * s + ri * c);
  };
  // Block from K: base R = r(K); prev = (r(K), ..., r(K+L-1)) - R,
  // cur = (r(K-L), ..., r(K-1)) - R.
  struct Run {
    V base, wbase, kc, prev, cur;  // kc = -2 i sin(L alpha) R
  };
  auto start = [&](int kb) {
    double rr = -0.5, ri = 0;  // r(n/4)
    if (kb != n / 4) {
      const C2 t = sincos_pi(2.0 * kb / n);  // angle 2 pi K/n
      rr = -0.5 * t[1];
      ri = 0.5 * t[0];
    }
    const C2 r0 = cx(rr, ri);
    Run r;
    V base;
    for (int j = 0; j < L; ++j) {
      const C2 p = j == 0 ? C2{0, 0} : turn(rr, ri, j), c = turn(rr, ri, j - L);
      base[2 * j] = r0[0];
      base[2 * j + 1] = r0[1];
      r.prev[2 * j] = p[0];
      r.prev[2 * j + 1] = p[1];
      r.cur[2 * j] = c[0];
      r.cur[2 * j + 1] = c[1];
    }
    r.base = base;
    r.wbase = base + half;
    r.kc = cx_swap(base) * step;
    return r;
  };
  // The step at k: the pairs with W = (R + 1/2) + cur, then the registers move
  // L pairs on, cur to prev - 2 i sin(L alpha) (R + cur).  One value a
  // register forms the rotating value R + cur first, as the scalar recurrence
  // does (W from it), which keeps its twiddles within an ulp: with the
  // constant part -2 i sin(alpha) R added to prev apart, its roundings carried
  // over the 64 steps of a value drift to 4 ulps at n = 1024.  The wide
  // registers take that constant part ahead, off the chain from one register
  // to the next, and step each register at most 64 / L times.
  auto step_at = [&](Run & r, int k) __attribute__((always_inline)) {
    V next;
    if constexpr (L == 1) {
      pair(2 * k, n - 2 * k, r.wbase + r.cur);
      const V t = r.base + r.cur;
      next = V{r.prev[0] + step[0] * t[1], r.prev[1] + step[1] * t[0]};
    } else {
      pair(2 * (k - L + 1), n - 2 * k, r.wbase + r.cur);
      next = cx_fmadd(cx_swap(r.cur), step, r.prev + r.kc);
    }
    r.prev = r.cur;
    r.cur = next;
  };
  // A block's steps from k down while k - L + 1 >= kend, two a turn (so the
  // registers need no moves between steps).
  auto steps_from = [&](Run & r, int k, int kend) __attribute__((always_inline)) {
    for (; k - 2 * L + 1 >= kend; k -= 2 * L) {
      step_at(r, k);
      step_at(r, k - L);
    }
    if (k - L + 1 >= kend) step_at(r, k);
  };
  // After the last block's steps, cur = (r(1)) - R (one value a register) or
  // (r(0), ..., r(L-1)) - R: pairs 2 and 3 with the upper half (four values a
  // register), then pair 1.
  auto last_pairs = [&](const Run& r) {
    const V w = r.wbase + r.cur;
    if constexpr (L == 4) pair(4, n - 6, cx_upper(w));
    if constexpr (L == 1)
      pair(2, n - 2, w);
    else
      pair(2, n - 2, C2{w[2], w[3]});
  };
  // Blocks of 128 pairs, but of 64 at n = 512 with four values a register: a
  // single block there turns the registers through the whole quarter turn,
  // each of the 32 steps taken with the rounded sin(4 alpha), and the
  // differences from the base grow as large as the base; the drift reached
  // 2.6 eps in the twiddles, twice that of two blocks of 64.
  const int blk = L == 4 && n == 512 ? 64 : 128;
  int kb = n / 4;
  for (;;) {
    const int kend = kb - blk > 2 ? kb - blk : 2;
    const int klast = L == 4 && kend == 2 ? 4 : kend;  // the last block's steps end above pairs 2, 3
    Run ra = start(kb);
    if (kend == 2) {
      steps_from(ra, kb - 1, klast);
      last_pairs(ra);
      return;
    }
    const int kend2 = kend - blk > 2 ? kend - blk : 2;
    const int klast2 = L == 4 && kend2 == 2 ? 4 : kend2;
    Run rb = start(kend);
    int k = kb - 1, k2 = kend - 1;
    for (; k2 - L + 1 >= klast2; k -= L, k2 -= L) {
      step_at(ra, k);
      step_at(rb, k2);
    }
    steps_from(ra, k, kend);
    if (kend2 == 2) {
      last_pairs(rb);
      return;
    }
    kb = kend2;
  }
}

// One pair pass with the twiddles w(k) (forward) or conj w(k) (backward).
template <class V, bool backward>
static inline void real_pair_pass(int n, double* a) {
  real_pair_walk<V, backward>(n, [a](int p, int q, auto w) __attribute__((always_inline)) {
    real_pair_regs<decltype(w)>(a, p, q, cx_factor(w));
  });
}

// ---- Pair passes fused with the pointwise product ----
//
// A convolution through the real DFT runs, between the complex transforms, the
// forward pair pass of each operand, the pointwise product of the two packed
// spectra and the backward pair pass: three passes over the arrays.  All three
// work pair by pair, on the places p = 2k and q = n - 2k with w(k) forward and
// conj w(k) backward, and the product touches each place alone, so one pass
// can do all of it on the values in registers: the same operations on every
// value, hence the same doubles as the separate passes.  The real ends (doubles
// 0 and 1) and the middle value (n/2), which the pair passes leave to the
// folds of real_dft or untouched, are done apart.

// x y as the pointwise product of the packed spectra forms it,
// (xr yr - xi yi, xi yr + xr yi), each product rounded before the sum: plain
// vector operations, not cx_mul, which the wide vocabulary fuses.  Nothing
// forbids a compiler to fuse them in a wide file; the product passes' test
// (tests/fft/real_conv_test.cpp) compares their doubles bit for bit with the
// separate passes on every tier.  With y = x: (xr xr - xi xi, 2 xr xi)
// exactly as the square forms it.
template <class V>
static inline V real_spec_mul(V x, V y) {
  const CxFactor<V> f = cx_factor(y);
  return x * f.lo + cx_swap(x) * f.nhi;
}

// What the product pass multiplies a's spectrum by: the spectrum of b, given
// as b's complex transform (finished in the pass) or as a packed spectrum
// (read as it is), or a's own spectrum.
enum RealConvKind { REAL_CONV_TRANSFORM, REAL_CONV_SPECTRUM, REAL_CONV_SQUARE };

// One register of pairs of the product pass: zp, zq (a's complex transform at
// p and its mirrors, in zp's order) and up, uq (b's, the same way; not read
// for a square) := the values at p and q the backward complex transform takes,
// w the pairs' twiddles and wc = conj w.
template <RealConvKind kind, class V>
static inline void real_conv_turn(V* zp, V* zq, V up, V uq, const CxFactor<V>& w, const CxFactor<V>& wc) {
  real_pair_turn(zp, zq, w);
  if constexpr (kind == REAL_CONV_TRANSFORM) real_pair_turn(&up, &uq, w);
  if constexpr (kind == REAL_CONV_SQUARE) {
    up = *zp;
    uq = *zq;
  }
  *zp = real_spec_mul(*zp, up);
  *zq = real_spec_mul(*zq, uq);
  real_pair_turn(zp, zq, wc);
}

// The real ends and the middle of the product pass, n >= 2 (the middle from
// n = 4 on): fold Z[0] into R[0], R[n/2] as real_dft's forward does (b's too,
// for a transform), multiply, and unfold as its backward does.
template <RealConvKind kind>
static inline void real_conv_ends(int n, double* a, const double* b) {
  const double a0 = a[0] + a[1], a1 = a[0] - a[1];
  double b0 = a0, b1 = a1;
  if constexpr (kind == REAL_CONV_TRANSFORM) {
    b0 = b[0] + b[1];
    b1 = b[0] - b[1];
  } else if constexpr (kind == REAL_CONV_SPECTRUM) {
    b0 = b[0];
    b1 = b[1];
  }
  const double p0 = a0 * b0, p1 = a1 * b1;
  a[1] = 0.5 * (p0 - p1);
  a[0] = p0 - a[1];
  if (n >= 4) {
    const int m = n / 2;
    const C2 x = cx_load(a + m);
    cx_store(a + m, real_spec_mul(x, kind == REAL_CONV_SQUARE ? x : cx_load(b + m)));
  }
}

// The product pass on the forward walk: the backward pass's twiddles are the
// conjugates of its W exactly, so every value meets the same doubles as in the
// separate passes.
template <class V, RealConvKind kind>
static inline void real_conv_pass(int n, double* a, const double* b) {
  assert(n >= 2 && (n & (n - 1)) == 0);
  real_conv_ends<kind>(n, a, b);
  if (n < 8) return;
  real_pair_walk<V, false>(
      n,
      [=](int p, int q, auto w) __attribute__((always_inline)) {
        using W = decltype(w);
        W zp = cx_load_as<W>(a + p), zq = cx_reverse(cx_load_as<W>(a + q)), up = zp, uq = zq;
        if constexpr (kind != REAL_CONV_SQUARE) {
          up = cx_load_as<W>(b + p);
          uq = cx_reverse(cx_load_as<W>(b + q));
        }
        real_conv_turn<kind>(&zp, &zq, up, uq, cx_factor(w), cx_factor(cx_conj(w)));
        cx_store(a + p, zp);
        cx_store(a + q, cx_reverse(zq));
      });
}
