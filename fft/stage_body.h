// SPDX-License-Identifier: MIT
// The split stages written once for a register of one, two or four complex
// values.  Private to fft/: fft/stages.cpp instantiates it for C2 (the
// portable path), fft/cfft_wide.h for C4 (avx2) and C8 (avx512); all do the
// same operations on every value, the wide ones with their products and
// recurrence steps fused (cx_mul, cx_advance of fft/complex4.h and
// fft/complex8.h), so the wide results agree with the portable ones to
// rounding and with each other bit for bit.
//
// With two values per register the loop step's four indices k, k+1 and the
// mirrors q-k-1, q-k are two register groups: (x[k], x[k+1]) with the factors
// (D, E) and (x[q-k-1], x[q-k]) with the same factors in the other order; with
// four, two loop steps make the groups k .. k+3 and q-k-3 .. q-k.  The factor
// recurrences themselves stay one value per register, as in the portable
// path.  Index 0, L8-1, L8 and L8+1 use single values.
#pragma once

#include <cmath>

#include "fft/butterfly.h"
#include "fft/complex2.h"
#include "fft/sincos_pi.h"

// ---- Butterflies at p0 = x + 2k; d = 2q is the quarter length in doubles ----

// Reads z0..z3 (each V holds one or two consecutive values), conjugated when conj is set.
template <class V, bool conj>
static inline void load4(const double* p0, int d, V* z) {
  for (int t = 0; t < 4; ++t) {
    const V v = cx_load_as<V>(p0 + t * d);
    z[t] = conj ? cx_conj(v) : v;
  }
}

// The plain sums a = (z0 + z2, z0 - z2, z1 + z3, z1 - z3) of the four values
// at p0; with upper set z0 and z1 are zero and not read, a = (z2, 0 - z2, z3,
// 0 - z3), the doubles of the sums with zeros (but for a z2 or z3 of -0).
template <class V, bool conj, bool upper>
static inline void load_sums(const double* p0, int d, V* a) {
  if constexpr (upper) {
    V z2 = cx_load_as<V>(p0 + 2 * d), z3 = cx_load_as<V>(p0 + 3 * d);
    if constexpr (conj) {
      z2 = cx_conj(z2);
      z3 = cx_conj(z3);
    }
    const V zero{};
    a[0] = z2;
    a[1] = zero - z2;
    a[2] = z3;
    a[3] = zero - z3;
  } else {
    V z[4];
    load4<V, conj>(p0, d, z);
    plain_sums(z[0], z[1], z[2], z[3], a);
  }
}

template <class V>
static inline void store4(double* p0, int d, const V* y) {
  for (int t = 0; t < 4; ++t) cx_store(p0 + t * d, y[t]);
}

// Plain butterfly before its factors (plain_bfly of fft/butterfly.h) on the
// values at p0, z0 = z1 = 0 with upper.
template <bool conj, bool upper>
static inline void plain_bfly_at(const double* p0, int d, C2* y) {
  C2 a[4];
  load_sums<C2, conj, upper>(p0, d, a);
  y[0] = a[0] + a[2];
  y[1] = a[0] - a[2];
  y[2] = cx_add_i(a[1], a[3]);
  y[3] = cx_sub_i(a[1], a[3]);
}

// Plain butterfly with factors 1 and 1 (index 0).
template <bool conj, bool upper>
static inline void plain_bfly_one(double* p0, int d) {
  C2 y[4];
  plain_bfly_at<conj, upper>(p0, d, y);
  store4(p0, d, y);
}

// Plain butterfly with factors omega and omega^3 (index L8).
template <bool conj, bool upper>
static inline void plain_bfly_omega(double* p0, int d) {
  C2 y[4];
  plain_bfly_at<conj, upper>(p0, d, y);
  y[2] = cx_mul_omega(y[2]);
  y[3] = cx_mul_omega3(y[3]);
  store4(p0, d, y);
}

// Plain butterflies at index k (at pk, factors w1 = w^k, w3 = w^3k) and at its
// mirror q - k (at pm, factors i conj m1 and -i conj m3, m = the factors of the
// mirrored lanes; the minus is moved onto the operand, which is exact); with
// upper, z0 = z1 = 0 unread.
template <class V, bool conj, bool upper = false>
static inline void plain_bfly_mirrored(double* pk, double* pm, int d, const CxFactor<V>& w1,
                                       const CxFactor<V>& w3, const CxFactor<V>& m1,
                                       const CxFactor<V>& m3) {
  V a[4];
  load_sums<V, conj, upper>(pk, d, a);
  cx_store(pk, a[0] + a[2]);
  cx_store(pk + d, a[0] - a[2]);
  cx_store(pk + 2 * d, cx_mul(cx_add_i(a[1], a[3]), w1));
  cx_store(pk + 3 * d, cx_mul(cx_sub_i(a[1], a[3]), w3));
  load_sums<V, conj, upper>(pm, d, a);
  cx_store(pm, a[0] + a[2]);
  cx_store(pm + d, a[0] - a[2]);
  cx_store(pm + 2 * d, cx_mul_i_conj(cx_add_i(a[1], a[3]), m1));
  cx_store(pm + 3 * d, cx_mul_i_conj(cx_i_sub(a[3], a[1]), m3));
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
// Used for small angles only (the step of the triple sequences), where it is
// accurate to an ulp.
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

// The factor of two values w0, w1 (factor_of<V>(w0, w1)) made the factor of
// w1, w0: the halves of its registers exchanged, one lane move each instead
// of building it afresh (wide registers only).
template <class V>
static inline CxFactor<V> factor_reversed(const CxFactor<V>& f) {
  return {cx_reverse(f.lo), cx_reverse(f.hi), cx_reverse(f.nlo), cx_reverse(f.nhi)};
}

// ---- Factor runs ----
//
// The factors of a stage come in runs of indices K+1 ... K+R (stage_run); each
// run restarts every sequence from its value at K, from the library
// (sincos_pi) or, where K is a multiple of L8/4, from the literals below, the
// same values correctly rounded.  Blocks of 1024 and 2048 doubles run R = L8/4
// (16 and 32), so all their restarts fall on literals; smaller blocks have one
// run; larger ones R = 64 (4096 doubles) and 128.
//
// Within a run of a block of 4096 doubles or more a sequence X_k = X_K e^{i
// (k-K) alpha} is carried as its difference from the base b = X_K: the
// recurrence advances the difference, X_{k+2} - b = (X_k - b) + i sigma
// X_{k+1} (sigma = 2 sin alpha), and each factor is formed as b plus it.  A
// run turns its factors by at most 0.6 radian, so the differences are small,
// their rounding errors are small too and do not add up over the run's 32 or
// 64 steps the way those of the values would: the factors stay within about an
// ulp of the exact ones.  The shorter runs of smaller blocks carry the values
// themselves (based = false), at the cost of the plain recurrence.
template <bool based>
struct FactorSeq {
  C2 b, de, dd;  // base (based only); E - b, D - b (E, D without a base)
  C2 xd;         // D's value, b + dd
};

// Run start from the values v at K (E) and dv at K + 1 (D).
template <bool based>
static inline FactorSeq<based> seq_start(C2 v, C2 dv) {
  FactorSeq<based> f;
  if constexpr (based) {
    f.b = v;
    f.de = C2{0, 0};
    f.dd = dv - v;
  } else {
    f.de = v;
    f.dd = dv;
  }
  f.xd = dv;
  return f;
}
// The same from v alone and the step inc = (cos alpha - 1, sin alpha): D = v + v inc.
template <bool based>
static inline FactorSeq<based> seq_restart(C2 v, C2 inc) {
  const C2 t = cx_mul(v, cx_factor(inc));
  FactorSeq<based> f;
  if constexpr (based) {
    f.b = v;
    f.de = C2{0, 0};
    f.dd = t;
  } else {
    f.de = v;
    f.dd = v + t;
  }
  f.xd = v + t;
  return f;
}
// E from k-1 to k+1 with D (at k); returns E's value.  step = (-sigma, sigma).
template <class V, bool based>
static inline C2 seq_advance_e(FactorSeq<based>& f, C2 step) {
  f.de = cx_advance<V>(f.de, f.xd, step);
  if constexpr (based)
    return f.b + f.de;
  else
    return f.de;
}
// D from k to k+2 with E's value xe (at k+1).
template <class V, bool based>
static inline void seq_advance_d(FactorSeq<based>& f, C2 xe, C2 step) {
  f.dd = cx_advance<V>(f.dd, xe, step);
  if constexpr (based)
    f.xd = f.b + f.dd;
  else
    f.xd = f.dd;
}

// Run length for a block whose quarter has its middle at L8 = l8 (s/16).
static inline int stage_run(int l8) {
  return l8 >= 512 ? 128 : l8 >= 256 ? 64 : l8 >= 64 ? l8 / 4 : l8;
}

// cos and sin of j pi/32: the literals of fft/butterfly.h.

// Plain stage: w^K and w^3K, w^k at the angle pi r, r = 2K unit.  At K = j L8/4
// (j = 1, 2, 3) the angles are j pi/16 and 3j pi/16.
static inline void plain_restart(int kb, int l8, double unit, C2* w1, C2* w3) {
  if ((4 * kb & (l8 - 1)) == 0) {  // K = j L8/4; l8 is a power of two
    if (4 * kb == l8) {
      *w1 = C2{kCos16, kSin16};
      *w3 = C2{kCos3_16, kSin3_16};
    } else if (2 * kb == l8) {
      *w1 = C2{kCos8, kSin8};
      *w3 = C2{kSin8, kCos8};
    } else {
      *w1 = C2{kCos3_16, kSin3_16};
      *w3 = C2{-kSin16, kCos16};  // 9 pi/16
    }
    return;
  }
  const double r = 2 * kb * unit;
  *w1 = sincos_pi(r);
  *w3 = sincos_pi(3 * r);
}

// Shifted stage: u^K, omega u^K, u^3K, omega^3 u^3K at pi r, pi (r + 1/4),
// 3 pi r, pi (3r + 3/4), r = 2K unit.  At K = j L8/4: j pi/32, j pi/32 + pi/4,
// 3j pi/32, 3j pi/32 + 3 pi/4.
static inline void shifted_restart(int kb, int l8, double unit, C2* u, C2* v, C2* u3, C2* v3) {
  if ((4 * kb & (l8 - 1)) == 0) {  // K = j L8/4; l8 is a power of two
    if (4 * kb == l8) {
      *u = C2{kCos32, kSin32};
      *v = C2{kSin7_32, kCos7_32};    // 9 pi/32
      *u3 = C2{kCos3_32, kSin3_32};
      *v3 = C2{-kCos5_32, kSin5_32};  // 27 pi/32
    } else if (2 * kb == l8) {
      *u = C2{kCos16, kSin16};
      *v = C2{kSin3_16, kCos3_16};    // 5 pi/16
      *u3 = C2{kCos3_16, kSin3_16};
      *v3 = C2{-kCos16, kSin16};      // 15 pi/16
    } else {
      *u = C2{kCos3_32, kSin3_32};
      *v = C2{kSin5_32, kCos5_32};    // 11 pi/32
      *u3 = C2{kSin7_32, kCos7_32};   // 9 pi/32
      *v3 = C2{-kCos32, -kSin32};     // 33 pi/32
    }
    return;
  }
  const double r = 2 * kb * unit;
  *u = sincos_pi(r);
  *v = sincos_pi(r + 0.25);
  *u3 = sincos_pi(3 * r);
  *v3 = sincos_pi(3 * r + 0.75);
}

// ---- Plain stage, shared by the conjugating variant ----

// The factors of a stage of s doubles at double offset g = 2k are at the angle
// e g, e = (pi/2)/(s/4) for a plain stage, (pi/2)/(s/2) for a shifted one:
// e g = pi r with r = g * stage_angle_unit(s, shifted), exact.
static inline double stage_angle_unit(int s, bool shifted) { return shifted ? 1.0 / s : 2.0 / s; }
// The first factor (c1, s1) = (cos 2e, sin 2e): one index step, at the angle
// pi/(s/4) (plain) or pi/(s/2) (shifted); the literals of fft/butterfly.h,
// the same values correctly rounded, where the angle is pi/32, pi/64 or
// pi/128.
static inline void stage_first_factor(int s, bool shifted, double* c1, double* s1) {
  const int m = shifted ? s / 2 : s / 4;  // the angle is pi/m
  C2 w;
  if (m == 32)
    w = C2{kCos32, kSin32};
  else if (m == 64)
    w = C2{kCos64, kSin64};
  else if (m == 128)
    w = C2{kCos128, kSin128};
  else
    w = sincos_pi(2 * stage_angle_unit(s, shifted));
  *c1 = w[0];
  *s1 = w[1];
}

template <class V, bool conj, bool based, bool upper>
static inline void stage_plain_runs(int s, double* x, double c1, double s1) {
  const int d = s / 4;     // quarter length in doubles
  const int q = s / 8;     // quarter length in complex values
  const int l8 = s / 16;   // middle of the quarter
  plain_bfly_one<conj, upper>(x, d);

  const double unit = stage_angle_unit(s, false);
  const double t1 = 4 * s1 * c1;
  const double sig1 = 2 * s1;
  const double sig3 = 2 * (t1 * c1 - s1);
  // One step of w^k and of w^3k less 1: (cos - 1, sin) of 2e and 6e.
  const C2 inc1 = {c1 - 1, s1}, inc3 = triple_angle(C2{c1, s1}) - C2{1, 0};
  // cx_advance(X, Y, (-sig, sig)) = (X.r - sig Y.i, X.i + sig Y.r): the recurrence step.
  const C2 step1 = {-sig1, sig1}, step3 = {-sig3, sig3};
  const int run = stage_run(l8);
  // w^k (1) and w^3k (3): E at index k-1 (then k+1), D at index k.
  const C2 w1 = {c1, s1};
  FactorSeq<based> f1 = seq_start<based>(C2{1, 0}, w1), f3 = seq_start<based>(C2{1, 0}, triple_angle(w1));
  int kb = 0;
  for (;;) {
    const int kend = kb + run < l8 - 2 ? kb + run : l8 - 2;
    int k = kb + 1;
    if constexpr (sizeof(V) == 4 * sizeof(C2)) {
      // Four values a register: two steps of the recurrence give the factors
      // of k ... k+3; the mirrors q-k-3 ... q-k take them in reverse order.
      for (; k + 3 <= kend; k += 4) {
        const C2 xe1 = seq_advance_e<V, based>(f1, step1), xe3 = seq_advance_e<V, based>(f3, step3);
        const C2 xd1 = f1.xd, xd3 = f3.xd;
        seq_advance_d<V, based>(f1, xe1, step1);
        seq_advance_d<V, based>(f3, xe3, step3);
        const C2 ye1 = seq_advance_e<V, based>(f1, step1), ye3 = seq_advance_e<V, based>(f3, step3);
        const CxFactor<V> g1 = cx_factor(cx_pack4(xd1, xe1, f1.xd, ye1));
        const CxFactor<V> g3 = cx_factor(cx_pack4(xd3, xe3, f3.xd, ye3));
        plain_bfly_mirrored<V, conj, upper>(x + 2 * k, x + 2 * (q - k - 3), d, g1, g3, factor_reversed(g1),
                                            factor_reversed(g3));
        seq_advance_d<V, based>(f1, ye1, step1);
        seq_advance_d<V, based>(f3, ye3, step3);
      }
    }
    // Two values a step (the last two of a run of four values a register).
    using H = typename CxHalf<V>::type;
    for (; k < kend; k += 2) {
      const C2 xe1 = seq_advance_e<V, based>(f1, step1), xe3 = seq_advance_e<V, based>(f3, step3);
      if constexpr (sizeof(H) == sizeof(C2)) {
        const CxFactor<C2> fd1 = cx_factor(f1.xd), fd3 = cx_factor(f3.xd);
        const CxFactor<C2> fe1 = cx_factor(xe1), fe3 = cx_factor(xe3);
        plain_bfly_mirrored<C2, conj, upper>(x + 2 * k, x + 2 * (q - k), d, fd1, fd3, fd1, fd3);
        plain_bfly_mirrored<C2, conj, upper>(x + 2 * k + 2, x + 2 * (q - k - 1), d, fe1, fe3, fe1, fe3);
      } else {
        const CxFactor<H> g1 = factor_of<H>(f1.xd, xe1), g3 = factor_of<H>(f3.xd, xe3);
        plain_bfly_mirrored<H, conj, upper>(x + 2 * k, x + 2 * (q - k - 1), d, g1, g3, factor_reversed(g1),
                                            factor_reversed(g3));
      }
      seq_advance_d<V, based>(f1, xe1, step1);
      seq_advance_d<V, based>(f3, xe3, step3);
    }
    if (kend == l8 - 2) break;
    kb = kend;
    C2 w1, w3;
    plain_restart(kb, l8, unit, &w1, &w3);
    f1 = seq_restart<based>(w1, inc1);
    f3 = seq_restart<based>(w3, inc3);
  }
  const CxFactor<C2> fd1 = cx_factor(f1.xd), fd3 = cx_factor(f3.xd);
  plain_bfly_mirrored<C2, conj, upper>(x + 2 * (l8 - 1), x + 2 * (l8 + 1), d, fd1, fd3, fd1, fd3);
  plain_bfly_omega<conj, upper>(x + 2 * l8, d);
}

// upper: the block's first half (quarters 0 and 1) holds zeros, which are not
// read; the results are the doubles of the stage on the zeros.
template <class V, bool conj, bool upper = false>
static inline void stage_plain_body(int s, double* x, double c1, double s1) {
  if (s >= 4096)  // L8 >= 256: runs with a base
    stage_plain_runs<V, conj, true, upper>(s, x, c1, s1);
  else
    stage_plain_runs<V, conj, false, upper>(s, x, c1, s1);
}

// ---- Shifted stage ----

template <class V>
static inline ShiftedFactors<V> shifted_factors(C2 u0, C2 v0, C2 u30, C2 v30, C2 u1, C2 v1, C2 u31,
                                                C2 v31) {
  return {factor_of<V>(u0, u1), factor_of<V>(v0, v1), factor_of<V>(u30, u31), factor_of<V>(v30, v31)};
}

template <class V, bool based>
static inline void stage_shifted_runs(int s, double* x, double c1, double s1) {
  const int d = s / 4;
  const int q = s / 8;
  const int l8 = s / 16;
  {
    C2 z[4], y[4];
    load4<C2, false>(x, d, z);
    shifted_bfly_one(z[0], z[1], z[2], z[3], y);
    store4(x, d, y);
  }

  const double unit = stage_angle_unit(s, true);
  const double t1 = 4 * s1 * c1;
  const double sig1 = 2 * s1;
  const double sig3 = 2 * (t1 * c1 - s1);
  const C2 inc1 = {c1 - 1, s1}, inc3 = triple_angle(C2{c1, s1}) - C2{1, 0};
  const C2 step1 = {-sig1, sig1}, step3 = {-sig3, sig3};
  const int run = stage_run(l8);
  // Sequences u^k (u), omega u^k (v), u^3k (u3), omega^3 u^3k (v3), as in the plain stage.
  const C2 u1 = {c1, s1}, u31 = triple_angle(u1);
  FactorSeq<based> fu = seq_start<based>(C2{1, 0}, u1);
  FactorSeq<based> fv = seq_start<based>(C2{kSqrtHalf, kSqrtHalf}, rotate_omega(u1));
  FactorSeq<based> fu3 = seq_start<based>(C2{1, 0}, u31);
  FactorSeq<based> fv3 = seq_start<based>(C2{-kSqrtHalf, kSqrtHalf}, rotate_omega3(u31));
  int kb = 0;
  for (;;) {
    const int kend = kb + run < l8 - 2 ? kb + run : l8 - 2;
    int k = kb + 1;
    if constexpr (sizeof(V) == 4 * sizeof(C2)) {
      // Four values a register, as in the plain stage.
      for (; k + 3 <= kend; k += 4) {
        const C2 eu = seq_advance_e<V, based>(fu, step1), ev = seq_advance_e<V, based>(fv, step1);
        const C2 eu3 = seq_advance_e<V, based>(fu3, step3), ev3 = seq_advance_e<V, based>(fv3, step3);
        const C2 du = fu.xd, dv = fv.xd, du3 = fu3.xd, dv3 = fv3.xd;
        seq_advance_d<V, based>(fu, eu, step1);
        seq_advance_d<V, based>(fv, ev, step1);
        seq_advance_d<V, based>(fu3, eu3, step3);
        seq_advance_d<V, based>(fv3, ev3, step3);
        const C2 gu = seq_advance_e<V, based>(fu, step1), gv = seq_advance_e<V, based>(fv, step1);
        const C2 gu3 = seq_advance_e<V, based>(fu3, step3), gv3 = seq_advance_e<V, based>(fv3, step3);
        const ShiftedFactors<V> g = {cx_factor(cx_pack4(du, eu, fu.xd, gu)), cx_factor(cx_pack4(dv, ev, fv.xd, gv)),
                                     cx_factor(cx_pack4(du3, eu3, fu3.xd, gu3)),
                                     cx_factor(cx_pack4(dv3, ev3, fv3.xd, gv3))};
        shifted_bfly_mirrored<V>(
            x + 2 * k, x + 2 * (q - k - 3), d, g,
            {factor_reversed(g.u), factor_reversed(g.v), factor_reversed(g.u3), factor_reversed(g.v3)});
        seq_advance_d<V, based>(fu, gu, step1);
        seq_advance_d<V, based>(fv, gv, step1);
        seq_advance_d<V, based>(fu3, gu3, step3);
        seq_advance_d<V, based>(fv3, gv3, step3);
      }
    }
    using H = typename CxHalf<V>::type;
    for (; k < kend; k += 2) {
      const C2 eu = seq_advance_e<V, based>(fu, step1), ev = seq_advance_e<V, based>(fv, step1);
      const C2 eu3 = seq_advance_e<V, based>(fu3, step3), ev3 = seq_advance_e<V, based>(fv3, step3);
      const C2 du = fu.xd, dv = fv.xd, du3 = fu3.xd, dv3 = fv3.xd;
      if constexpr (sizeof(H) == sizeof(C2)) {
        const ShiftedFactors<C2> fd = shifted_factors<C2>(du, dv, du3, dv3, du, dv, du3, dv3);
        const ShiftedFactors<C2> fe = shifted_factors<C2>(eu, ev, eu3, ev3, eu, ev, eu3, ev3);
        shifted_bfly_mirrored<C2>(x + 2 * k, x + 2 * (q - k), d, fd, fd);
        shifted_bfly_mirrored<C2>(x + 2 * k + 2, x + 2 * (q - k - 1), d, fe, fe);
      } else {
        const ShiftedFactors<H> g = shifted_factors<H>(du, dv, du3, dv3, eu, ev, eu3, ev3);
        shifted_bfly_mirrored<H>(
            x + 2 * k, x + 2 * (q - k - 1), d, g,
            {factor_reversed(g.u), factor_reversed(g.v), factor_reversed(g.u3), factor_reversed(g.v3)});
      }
      seq_advance_d<V, based>(fu, eu, step1);
      seq_advance_d<V, based>(fv, ev, step1);
      seq_advance_d<V, based>(fu3, eu3, step3);
      seq_advance_d<V, based>(fv3, ev3, step3);
    }
    if (kend == l8 - 2) break;
    kb = kend;
    C2 u, v, u3, v3;
    shifted_restart(kb, l8, unit, &u, &v, &u3, &v3);
    fu = seq_restart<based>(u, inc1);
    fv = seq_restart<based>(v, inc1);
    fu3 = seq_restart<based>(u3, inc3);
    fv3 = seq_restart<based>(v3, inc3);
  }
  const C2 du = fu.xd, dv = fv.xd, du3 = fu3.xd, dv3 = fv3.xd;
  const ShiftedFactors<C2> fd = shifted_factors<C2>(du, dv, du3, dv3, du, dv, du3, dv3);
  shifted_bfly_mirrored<C2>(x + 2 * (l8 - 1), x + 2 * (l8 + 1), d, fd, fd);
  // Index L8: u^L8 = e^{i pi/8}, omega u^L8 = u^3L8 = e^{3i pi/8}, omega^3 u^3L8 = e^{9i pi/8}.
  C2 z[4], y[4];
  load4<C2, false>(x + 2 * l8, d, z);
  shifted_bfly(z[0], z[1], z[2], z[3], cx_factor(C2{kCos8, kSin8}), cx_factor(C2{kSin8, kCos8}),
               cx_factor(C2{kSin8, kCos8}), cx_factor(C2{-kCos8, -kSin8}), y);
  store4(x + 2 * l8, d, y);
}

template <class V>
static inline void stage_shifted_body(int s, double* x, double c1, double s1) {
  if (s >= 4096)
    stage_shifted_runs<V, true>(s, x, c1, s1);
  else
    stage_shifted_runs<V, false>(s, x, c1, s1);
}
