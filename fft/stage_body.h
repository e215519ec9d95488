// SPDX-License-Identifier: MIT
// The split stages written once for a register of one or two complex values.
// Private to fft/: fft/stages.cpp instantiates it for C2 (the portable path),
// fft/stages_avx2.cpp for C4 (AVX2); both do the same operations on every
// value, the wide one with its products and recurrence steps fused (cx_mul,
// cx_advance of fft/complex4.h), so their results agree to rounding.
//
// With two values per register the loop step's four indices k, k+1 and the
// mirrors q-k-1, q-k are two register groups: (x[k], x[k+1]) with the factors
// (D, E) and (x[q-k-1], x[q-k]) with the same factors in the other order.  The
// factor recurrences themselves stay one value per register, as in the
// portable path.  Index 0, L8-1, L8 and L8+1 use single values.
#pragma once

#include <cmath>

#include "fft/butterfly.h"
#include "fft/complex2.h"

// ---- Butterflies at p0 = x + 2k; d = 2q is the quarter length in doubles ----

// Reads z0..z3 (each V holds one or two consecutive values), conjugated when conj is set.
template <class V, bool conj>
static inline void load4(const double* p0, int d, V* z) {
  for (int t = 0; t < 4; ++t) {
    const V v = cx_load_as<V>(p0 + t * d);
    z[t] = conj ? cx_conj(v) : v;
  }
}

template <class V>
static inline void store4(double* p0, int d, const V* y) {
  for (int t = 0; t < 4; ++t) cx_store(p0 + t * d, y[t]);
}

// Plain butterfly with factors 1 and 1 (index 0).
template <bool conj>
static inline void plain_bfly_one(double* p0, int d) {
  C2 z[4], y[4];
  load4<C2, conj>(p0, d, z);
  plain_bfly(z[0], z[1], z[2], z[3], y);
  store4(p0, d, y);
}

// Plain butterfly with factors omega and omega^3 (index L8).
template <bool conj>
static inline void plain_bfly_omega(double* p0, int d) {
  C2 z[4], y[4];
  load4<C2, conj>(p0, d, z);
  plain_bfly(z[0], z[1], z[2], z[3], y);
  y[2] = cx_mul_omega(y[2]);
  y[3] = cx_mul_omega3(y[3]);
  store4(p0, d, y);
}

// Plain butterflies at index k (at pk, factors w1 = w^k, w3 = w^3k) and at its
// mirror q - k (at pm, factors i conj m1 and -i conj m3, m = the factors of the
// mirrored lanes; the minus is moved onto the operand, which is exact).
template <class V, bool conj>
static inline void plain_bfly_mirrored(double* pk, double* pm, int d, const CxFactor<V>& w1,
                                       const CxFactor<V>& w3, const CxFactor<V>& m1,
                                       const CxFactor<V>& m3) {
  V z[4], a[4];
  load4<V, conj>(pk, d, z);
  plain_sums(z[0], z[1], z[2], z[3], a);
  cx_store(pk, a[0] + a[2]);
  cx_store(pk + d, a[0] - a[2]);
  cx_store(pk + 2 * d, cx_mul(a[1] + a[3], w1));
  cx_store(pk + 3 * d, cx_mul(a[1] - a[3], w3));
  load4<V, conj>(pm, d, z);
  plain_sums(z[0], z[1], z[2], z[3], a);
  cx_store(pm, a[0] + a[2]);
  cx_store(pm + d, a[0] - a[2]);
  cx_store(pm + 2 * d, cx_mul_i_conj(a[1] + a[3], m1));
  cx_store(pm + 3 * d, cx_mul_i_conj(a[3] - a[1], m3));
}

// Shifted factors of one index (or of two consecutive ones): U = u^k,
// V = omega u^k, U3 = u^3k, V3 = omega^3 u^3k.
template <class V>
struct ShiftedFactors {
  CxFactor<V> u, v, u3, v3;
};

// Shifted butterflies at index k (at pk, factors f) and at its mirror q - k (at
// pm, factors of the mirrored lanes m), whose factors are i conj V, i conj U,
// -i conj V3, -i conj U3; the minus signs of the last two are moved onto the
// results, which is exact.
template <class V>
static inline void shifted_bfly_mirrored(double* pk, double* pm, int d, const ShiftedFactors<V>& f,
                                         const ShiftedFactors<V>& m) {
  V z[4], y[4], b[4];
  load4<V, false>(pk, d, z);
  shifted_bfly(z[0], z[1], z[2], z[3], f.u, f.v, f.u3, f.v3, y);
  store4(pk, d, y);
  load4<V, false>(pm, d, z);
  shifted_sums(z[0], z[1], z[2], z[3], b);
  V p = cx_mul_i_conj(b[0], m.v), r = cx_mul_i_conj(b[2], m.u);
  V s = cx_mul_i_conj(b[1], m.v3), t = cx_mul_i_conj(b[3], m.u3);
  cx_store(pm, p + r);
  cx_store(pm + d, p - r);
  cx_store(pm + 2 * d, -s - t);
  cx_store(pm + 3 * d, t - s);
}

// ---- Factor helpers ----

// (cr, ci) -> the value at three times its angle: (cr - t ci, t cr - ci), t = 4 ci cr.
static inline C2 triple_angle(C2 c) {
  const double cr = c[0], ci = c[1];
  const double t = 4 * ci * cr;
  return C2{cr - t * ci, t * cr - ci};
}

// omega (cr + i ci) = ((cr - ci) sqrt(1/2), (cr + ci) sqrt(1/2)).
static inline C2 rotate_omega(C2 c) {
  return C2{(c[0] - c[1]) * kSqrtHalf, (c[0] + c[1]) * kSqrtHalf};
}
// omega^3 (cr + i ci) = (-(cr + ci) sqrt(1/2), (cr - ci) sqrt(1/2)).
static inline C2 rotate_omega3(C2 c) {
  return C2{-(c[0] + c[1]) * kSqrtHalf, (c[0] - c[1]) * kSqrtHalf};
}

// Factor of index k from its value a, or of k, k+1 from a and b.
template <class V>
static inline CxFactor<V> factor_of(C2 a, C2 b) {
  if constexpr (sizeof(V) == sizeof(C2))
    return cx_factor(a);
  else
    return cx_factor(cx_pack_as<V>(a, b));
}

// ---- Plain stage, shared by the conjugating variant ----

// The first factor (c1, s1) = (cos 2e, sin 2e) of a stage of s doubles: one
// index step is 2e, e = (pi/2)/(s/4) for a plain stage, (pi/2)/(s/2) for a
// shifted one.
static inline double stage_base_angle(int s, bool shifted) {
  return shifted ? kHalfPi / (s / 2) : kHalfPi / (s / 4);
}
static inline void stage_first_factor(int s, bool shifted, double* c1, double* s1) {
  const double e = stage_base_angle(s, shifted);
  *c1 = std::cos(2 * e);
  *s1 = std::sin(2 * e);
}

template <class V, bool conj>
static inline void stage_plain_body(int s, double* x, double c1, double s1) {
  const int d = s / 4;     // quarter length in doubles
  const int q = s / 8;     // quarter length in complex values
  const int l8 = s / 16;   // middle of the quarter
  plain_bfly_one<conj>(x, d);

  const double e = stage_base_angle(s, false);
  const double t1 = 4 * s1 * c1;
  const double sig1 = 2 * s1;
  const double sig3 = 2 * (t1 * c1 - s1);
  // E: index k-1 (then k+1), D: index k, for w^k (1) and w^3k (3), as (re, im).
  // cx_advance(X, Y, (-sig, sig)) = (X.r - sig Y.i, X.i + sig Y.r): the recurrence step.
  const C2 step1 = {-sig1, sig1}, step3 = {-sig3, sig3};
  C2 e1 = {1, 0}, e3 = {1, 0}, d1 = {c1, s1}, d3 = triple_angle(d1);
  int kb = 0;
  for (;;) {
    const int kend = kb + 64 < l8 - 2 ? kb + 64 : l8 - 2;
    for (int k = kb + 1; k < kend; k += 2) {
      e1 = cx_advance<V>(e1, d1, step1);
      e3 = cx_advance<V>(e3, d3, step3);
      if constexpr (sizeof(V) == sizeof(C2)) {
        const CxFactor<C2> fd1 = cx_factor(d1), fd3 = cx_factor(d3);
        const CxFactor<C2> fe1 = cx_factor(e1), fe3 = cx_factor(e3);
        plain_bfly_mirrored<C2, conj>(x + 2 * k, x + 2 * (q - k), d, fd1, fd3, fd1, fd3);
        plain_bfly_mirrored<C2, conj>(x + 2 * k + 2, x + 2 * (q - k - 1), d, fe1, fe3, fe1, fe3);
      } else {
        plain_bfly_mirrored<V, conj>(x + 2 * k, x + 2 * (q - k - 1), d, factor_of<V>(d1, e1),
                                     factor_of<V>(d3, e3), factor_of<V>(e1, d1),
                                     factor_of<V>(e3, d3));
      }
      d1 = cx_advance<V>(d1, e1, step1);
      d3 = cx_advance<V>(d3, e3, step3);
    }
    if (kend == l8 - 2) break;
    kb = kend;
    const double g = 2 * kb;
    const double ck = std::cos(e * g), sk = std::sin(e * g);
    e1 = C2{ck, sk};
    e3 = triple_angle(e1);
    d1 = C2{c1 * ck - s1 * sk, c1 * sk + s1 * ck};
    d3 = triple_angle(d1);
  }
  const CxFactor<C2> fd1 = cx_factor(d1), fd3 = cx_factor(d3);
  plain_bfly_mirrored<C2, conj>(x + 2 * (l8 - 1), x + 2 * (l8 + 1), d, fd1, fd3, fd1, fd3);
  plain_bfly_omega<conj>(x + 2 * l8, d);
}

// ---- Shifted stage ----

template <class V>
static inline ShiftedFactors<V> shifted_factors(C2 u0, C2 v0, C2 u30, C2 v30, C2 u1, C2 v1, C2 u31,
                                                C2 v31) {
  return {factor_of<V>(u0, u1), factor_of<V>(v0, v1), factor_of<V>(u30, u31), factor_of<V>(v30, v31)};
}

template <class V>
static inline void stage_shifted_body(int s, double* x, double c1, double s1) {
  const int d = s / 4;
  const int q = s / 8;
  const int l8 = s / 16;
  {
    C2 z[4], y[4];
    load4<C2, false>(x, d, z);
    shifted_bfly_one(z[0], z[1], z[2], z[3], y);
    store4(x, d, y);
  }

  const double e = stage_base_angle(s, true);
  const double t1 = 4 * s1 * c1;
  const double sig1 = 2 * s1;
  const double sig3 = 2 * (t1 * c1 - s1);
  // Sequences u^k (u), omega u^k (v), u^3k (u3), omega^3 u^3k (v3) as (re, im);
  // E and D and the recurrence step as in the plain stage.
  const C2 step1 = {-sig1, sig1}, step3 = {-sig3, sig3};
  C2 eu = {1, 0}, ev = {kSqrtHalf, kSqrtHalf}, eu3 = {1, 0}, ev3 = {-kSqrtHalf, kSqrtHalf};
  C2 du = {c1, s1}, du3 = triple_angle(du);
  C2 dv = rotate_omega(du), dv3 = rotate_omega3(du3);
  int kb = 0;
  for (;;) {
    const int kend = kb + 64 < l8 - 2 ? kb + 64 : l8 - 2;
    for (int k = kb + 1; k < kend; k += 2) {
      eu = cx_advance<V>(eu, du, step1);
      ev = cx_advance<V>(ev, dv, step1);
      eu3 = cx_advance<V>(eu3, du3, step3);
      ev3 = cx_advance<V>(ev3, dv3, step3);
      if constexpr (sizeof(V) == sizeof(C2)) {
        const ShiftedFactors<C2> fd = shifted_factors<C2>(du, dv, du3, dv3, du, dv, du3, dv3);
        const ShiftedFactors<C2> fe = shifted_factors<C2>(eu, ev, eu3, ev3, eu, ev, eu3, ev3);
        shifted_bfly_mirrored<C2>(x + 2 * k, x + 2 * (q - k), d, fd, fd);
        shifted_bfly_mirrored<C2>(x + 2 * k + 2, x + 2 * (q - k - 1), d, fe, fe);
      } else {
        shifted_bfly_mirrored<V>(x + 2 * k, x + 2 * (q - k - 1), d,
                                 shifted_factors<V>(du, dv, du3, dv3, eu, ev, eu3, ev3),
                                 shifted_factors<V>(eu, ev, eu3, ev3, du, dv, du3, dv3));
      }
      du = cx_advance<V>(du, eu, step1);
      dv = cx_advance<V>(dv, ev, step1);
      du3 = cx_advance<V>(du3, eu3, step3);
      dv3 = cx_advance<V>(dv3, ev3, step3);
    }
    if (kend == l8 - 2) break;
    kb = kend;
    const double g = 2 * kb;
    const double ck = std::cos(e * g), sk = std::sin(e * g);
    eu = C2{ck, sk};
    eu3 = triple_angle(eu);
    ev = rotate_omega(eu);
    ev3 = rotate_omega3(eu3);
    du = C2{c1 * ck - s1 * sk, c1 * sk + s1 * ck};
    du3 = triple_angle(du);
    dv = rotate_omega(du);
    dv3 = rotate_omega3(du3);
  }
  const ShiftedFactors<C2> fd = shifted_factors<C2>(du, dv, du3, dv3, du, dv, du3, dv3);
  shifted_bfly_mirrored<C2>(x + 2 * (l8 - 1), x + 2 * (l8 + 1), d, fd, fd);
  // Index L8: u^L8 = e^{i pi/8}, omega u^L8 = u^3L8 = e^{3i pi/8}, omega^3 u^3L8 = e^{9i pi/8}.
  C2 z[4], y[4];
  load4<C2, false>(x + 2 * l8, d, z);
  shifted_bfly(z[0], z[1], z[2], z[3], cx_factor(C2{kCos8, kSin8}), cx_factor(C2{kSin8, kCos8}),
               cx_factor(C2{kSin8, kCos8}), cx_factor(C2{-kCos8, -kSin8}), y);
  store4(x + 2 * l8, d, y);
}
