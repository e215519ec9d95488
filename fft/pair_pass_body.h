// The real DFT's pair pass written once for a register of one or two complex
// values.  Private to fft/: fft/real_dft.cpp instantiates it for C2, and
// fft/real_pairs_avx2.cpp for C4; both do the same operations on every pair,
// so their results are identical.
//
// With two values per register, the step's pairs k - 1 and k are one register
// (doubles 2k-2 .. 2k+1) with the twiddles (E, D), and their mirrors the
// register at n-2k, whose two values come in the other order.  The twiddle
// recurrence stays in scalars, as in the portable path.
#pragma once

#include <cmath>

#include "fft/butterfly.h"
#include "fft/complex2.h"

// Pair k at p = 2k and its mirror at q = n - 2k with twiddle (wr, wi):
// x = Z[p] - conj Z[q], y = (wr + i wi) x, Z[p] -= y, Z[q] += conj y.
static inline void real_pair(double* a, int p, int q, double wr, double wi) {
  C2 zp = cx_load(a + p), zq = cx_load(a + q);
  C2 y = cx_mul(zp - cx_conj(zq), cx_factor(C2{wr, wi}));
  cx_store(a + p, zp - y);
  cx_store(a + q, zq + cx_conj(y));
}

// Pairs k - 1 and k (doubles p = 2k-2 .. 2k+1) and their mirrors (q = n-2k ..
// n-2k+3) with twiddles w(k-1) = (er, ei) and w(k) = (dr, di), two per register.
template <class V>
static inline void real_pair2(double* a, int p, int q, double er, double ei, double dr, double di) {
  const V zp = cx_load_as<V>(a + p), zq = cx_reverse(cx_load_as<V>(a + q));
  const V y = cx_mul(zp - cx_conj(zq), cx_factor(cx_pack_as<V>(C2{er, ei}, C2{dr, di})));
  cx_store(a + p, zp - y);
  cx_store(a + q, cx_reverse(zq + cx_conj(y)));
}

// One pair pass with the twiddles (wr(k), sgn * wi(k)), sgn = +1 or -1, visiting
// k = n/4-1 down to 1.  Negating wi turns the forward product into the
// conjugate one exactly, so both passes share the twiddle walk.
template <class V>
static inline void real_pair_pass(int n, double* a, double sgn) {
  const double h = kPi / n;
  const double sin_h = std::sin(h);
  const double cos_h = std::cos(h);
  const double c1 = 1 - 2 * sin_h * sin_h;  // cos(2 pi/n)
  const double s1 = 2 * sin_h * cos_h;      // sin(2 pi/n)
  const double sigma = 2 * s1;
  // E holds w(k+1) and D holds w(k) at the top of each step.
  double er = 0, ei = 0;
  double dr = sin_h * sin_h, di = sin_h * cos_h;
  int kb = n / 4;
  for (;;) {
    const int kend = kb - 128 > 2 ? kb - 128 : 2;
    for (int k = kb - 1; k - 1 >= kend; k -= 2) {
      if constexpr (sizeof(V) == sizeof(C2)) {
        real_pair(a, 2 * k, n - 2 * k, dr, sgn * di);
        er = er + sigma * di;
        ei = ei + sigma * (0.5 - dr);
        real_pair(a, 2 * k - 2, n - 2 * k + 2, er, sgn * ei);
      } else {
        er = er + sigma * di;
        ei = ei + sigma * (0.5 - dr);
        real_pair2<V>(a, 2 * k - 2, n - 2 * k, er, sgn * ei, dr, sgn * di);
      }
      dr = dr + sigma * ei;
      di = di + sigma * (0.5 - er);
    }
    if (kend == 2) {
      real_pair(a, 2, n - 2, dr, sgn * di);  // D holds w(1) here
      return;
    }
    const int g = 2 * kend;
    const double hs = 0.5 * std::sin(h * g);
    const double hc = 0.5 * std::cos(h * g);
    dr = 0.5 - (hs * c1 - hc * s1);
    di = hs * s1 + hc * c1;
    er = 0.5 - hs;
    ei = hc;
    kb = kend;
  }
}
