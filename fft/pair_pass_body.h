// SPDX-License-Identifier: MIT
// The real DFT's pair arithmetic written once for a register of one or two
// complex values, and the portable pair pass.  Private to fft/:
// fft/real_dft.cpp runs the pass with one value per register, and
// fft/real_pairs_avx2.cpp runs the two-value pair step (real_pair2) under its
// own twiddle walk, its products fused (cx_mul of fft/complex4.h), so the
// results agree to rounding.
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
  const V y = cx_mul(*zp - cx_conj(*zq), w);
  *zp = *zp - y;
  *zq = *zq + cx_conj(y);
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
