// SPDX-License-Identifier: MIT
// The real DFT's pair arithmetic written once for a register of one or two
// complex values, and the portable pair pass.  Private to fft/:
// fft/real_dft.cpp runs the pass with one value per register, and
// fft/real_pairs_wide.h runs the two-value pair step (real_pair2) under its
// own twiddle walk, its products fused (cx_mul of fft/complex4.h), so the
// results agree to rounding.  The last section is the pair arithmetic of the
// product passes (fft/real_conv.h), which do both pair passes and the pointwise
// product in one.
//
// With two values per register, the step's pairs k - 1 and k are one register
// (doubles 2k-2 .. 2k+1) with the twiddles (E, D), and their mirrors the
// register at n-2k, whose two values come in the other order.
#pragma once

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

// Pair k at p = 2k and its mirror at q = n - 2k with twiddle (wr, wi):
// x = Z[p] - conj Z[q], y = (wr + i wi) x, Z[p] -= y, Z[q] += conj y.
static inline void real_pair(double* a, int p, int q, double wr, double wi) {
  C2 zp = cx_load(a + p), zq = cx_load(a + q);
  real_pair_turn(&zp, &zq, cx_factor(C2{wr, wi}));
  cx_store(a + p, zp);
  cx_store(a + q, zq);
}

// Pairs k - 1 and k (doubles p = 2k-2 .. 2k+1) and their mirrors (q = n-2k ..
// n-2k+3) with the twiddles w(k-1), w(k) as one factor of V.
template <class V>
static inline void real_pair2(double* a, int p, int q, const CxFactor<V>& w) {
  V zp = cx_load_as<V>(a + p), zq = cx_reverse(cx_load_as<V>(a + q));
  real_pair_turn(&zp, &zq, w);
  cx_store(a + p, zp);
  cx_store(a + q, cx_reverse(zq));
}

// The carried twiddles of one block, as differences from its base value b =
// w(K) (the twiddle at its boundary index): E - b = (er, ei) with E = w(k+1),
// D - b = (dr, di) and D = (xr, xi) = b + (dr, di) with D = w(k) at the top of a
// step.  The recurrence advances the differences, whose rounding errors are
// far smaller than those of the twiddles themselves, so the twiddles do not
// drift over a block: each is b plus its difference, rounded once.
struct PairRun {
  double br, bi, er, ei, dr, di, xr, xi;
};

// The portable twiddle walk: pair(k, wr, wi) for every k = n/4-1 down to 1
// with w(k) = (wr, wi), n >= 8, each k once.  The pair passes and the fused
// product passes (fft/real_conv.cpp) take their twiddles from it, so that they
// see the same doubles.
//
// Blocks of 128 pairs restart E and D from the library.  Within a block every
// step waits for the last one's E and D (a chain of about 18 cycles per two
// pairs), so two consecutive blocks go side by side, one step of each per loop
// turn: the same twiddles and pairs, two independent chains.  The second block
// is never longer than the first.
template <class Pair>
static inline void real_pair_walk(int n, Pair pair) {
  const C2 hw = sincos_pi(1.0 / n);  // h = pi/n
  const double sin_h = hw[1], cos_h = hw[0];
  const double cm = -2 * sin_h * sin_h;  // cos(2 pi/n) - 1
  const double s1 = 2 * sin_h * cos_h;   // sin(2 pi/n)
  const double sigma = 2 * s1;
  // A block starting at K: E = w(K), D = w(K - 1); at K = n/4, w(n/4) = 0.
  // With r(K) = w(K) - 1/2 = (-hs, hc), w(K - 1) - w(K) = r(K) (cos(2 pi/n) - 1 - i sin(2 pi/n)).
  auto start = [&](int kb) {
    if (kb == n / 4) {
      const double dr = sin_h * sin_h, di = sin_h * cos_h;
      return PairRun{0, 0, 0, 0, dr, di, dr, di};
    }
    const C2 t = sincos_pi(2.0 * kb / n);  // angle 2 pi K/n
    const double hs = 0.5 * t[1], hc = 0.5 * t[0];
    const double br = 0.5 - hs, bi = hc;
    const double dr = hc * s1 - hs * cm, di = hc * cm + hs * s1;
    return PairRun{br, bi, 0, 0, dr, di, br + dr, bi + di};
  };
  // Pairs k (with D) and k - 1 (with E, moved from k + 1 to k - 1); then D moves to k - 2.
  auto step = [&](PairRun& r, int k) __attribute__((always_inline)) {
    pair(k, r.xr, r.xi);
    r.er = r.er + sigma * r.xi;
    r.ei = r.ei + sigma * (0.5 - r.xr);
    const double yr = r.br + r.er, yi = r.bi + r.ei;
    pair(k - 1, yr, yi);
    r.dr = r.dr + sigma * yi;
    r.di = r.di + sigma * (0.5 - yr);
    r.xr = r.br + r.dr;
    r.xi = r.bi + r.di;
  };
  PairRun ra = start(n / 4);
  int kb = n / 4;
  for (;;) {
    const int kend = kb - 128 > 2 ? kb - 128 : 2;
    if (kend == 2) {
      for (int k = kb - 1; k - 1 >= kend; k -= 2) step(ra, k);
      pair(1, ra.xr, ra.xi);  // D holds w(1) here
      return;
    }
    const int kend2 = kend - 128 > 2 ? kend - 128 : 2;
    PairRun rb = start(kend);
    for (int k = kb - 1, k2 = kend - 1; k - 1 >= kend; k -= 2, k2 -= 2) {
      step(ra, k);
      if (k2 - 1 >= kend2) step(rb, k2);
    }
    if (kend2 == 2) {
      pair(1, rb.xr, rb.xi);
      return;
    }
    kb = kend2;
    ra = start(kb);
  }
}

// One pair pass with the twiddles (wr(k), wi(k)) (forward) or (wr(k), -wi(k))
// (backward).  Negating wi turns the forward product into the conjugate one
// exactly, so both passes share the twiddle walk.
template <bool backward>
static inline void real_pair_pass(int n, double* a) {
  real_pair_walk(n, [a, n](int k, double wr, double wi) __attribute__((always_inline)) {
    real_pair(a, 2 * k, n - 2 * k, wr, backward ? -wi : wi);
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

// Pair k of the product pass at p = 2k, q = n - 2k with the twiddle (wr, wi).
template <RealConvKind kind>
static inline void real_conv_pair(double* a, const double* b, int p, int q, double wr, double wi) {
  C2 zp = cx_load(a + p), zq = cx_load(a + q), up = zp, uq = zq;
  if constexpr (kind != REAL_CONV_SQUARE) {
    up = cx_load(b + p);
    uq = cx_load(b + q);
  }
  real_conv_turn<kind>(&zp, &zq, up, uq, cx_factor(C2{wr, wi}), cx_factor(C2{wr, -wi}));
  cx_store(a + p, zp);
  cx_store(a + q, zq);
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
