// SPDX-License-Identifier: MIT
// The split stages written once for a register of one, two or four complex
// values.  Private to fft/: fft/stages.cpp instantiates it for C2 (the
// portable path), fft/cfft_wide.h for C4 (avx2) and C8 (avx512).  The wide
// ones fuse their products and recurrence steps (cx_mul and cx_fmadd of
// fft/complex4.h and fft/complex8.h), so their results agree with the
// portable ones to rounding.
//
// A loop step does the N = cx_lanes<V> consecutive indices k ... k+N-1 as one
// register group and their mirrors q-k-N+1 ... q-k as another, with the same
// factors in the other order.  The factor recurrence advances N values a
// register too, each lane a sequence of step N alpha (see "Factor runs"), so
// registers of different widths carry different factor doubles.  Index 0,
// L8-1, L8 and L8+1 use single values.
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

// ---- Factor lanes ----
//
// A body on registers of V works on N = cx_lanes<V> consecutive indices at
// once.  With two or four values a register their factors are held as the
// two registers a product reads, lo = (re, re) and hi = (im, im) for each
// value, so a run advances them lane by lane and builds no factor by
// shuffles.  With one value a register the factor is held as its value (re,
// im), as two registers would cost more than the two moves that split it.

// N factors, lane pair j holding the value of the group's index j.
template <class V>
struct FactorLanes {
  V lo, hi;
};
template <>
struct FactorLanes<C2> {
  C2 v;
};

// a in every lane.
template <class V>
static inline V lanes_of(double a) {
  V v{};
  for (int i = 0; i < 2 * cx_lanes<V>; ++i) v[i] = a;
  return v;
}

// a b + c lane by lane: one rounding per lane (the fused step of
// fft/complex4.h and fft/complex8.h); wide registers only.
template <class V>
static inline V lanes_madd(V a, V b, V c) {
  return cx_fmadd(a, b, c);
}

template <class V>
static inline FactorLanes<V> lanes_add(const FactorLanes<V>& a, const FactorLanes<V>& b) {
  if constexpr (sizeof(V) == sizeof(C2))
    return {a.v + b.v};
  else
    return {a.lo + b.lo, a.hi + b.hi};
}

// The value v in every lane pair.
template <class V>
static inline FactorLanes<V> lanes_splat(C2 v) {
  if constexpr (sizeof(V) == sizeof(C2))
    return {v};
  else
    return {lanes_of<V>(v[0]), lanes_of<V>(v[1])};
}

// v p for every value p of the lanes: (vr pr - (vi pi), vr pi + (vi pr)),
// fused on wide registers.
template <class V>
static inline FactorLanes<V> lanes_scale(C2 v, const FactorLanes<V>& p) {
  if constexpr (sizeof(V) == sizeof(C2)) {
    const C2 w = p.v;
    return {C2{v[0] * w[0] - v[1] * w[1], v[0] * w[1] + v[1] * w[0]}};
  } else {
    const V vr = lanes_of<V>(v[0]), vi = lanes_of<V>(v[1]);
    return {lanes_madd(vr, p.lo, -(vi * p.hi)), lanes_madd(vr, p.hi, vi * p.lo)};
  }
}

// The recurrence step x + i sigma y, lane by lane: (xr - sigma yi, xi + sigma
// yr), one rounding per lane on wide registers.  sig = sigma, nsig = -sigma in
// every lane; with one value a register sig = (-sigma, sigma), nsig unread.
template <class V>
static inline FactorLanes<V> lanes_advance(const FactorLanes<V>& x, const FactorLanes<V>& y, V sig, V nsig) {
  if constexpr (sizeof(V) == sizeof(C2))
    return {x.v + cx_swap(y.v) * sig};
  else
    return {lanes_madd(y.hi, nsig, x.lo), lanes_madd(y.lo, sig, x.hi)};
}

// The lane pairs in the other order (the factors of the mirrored indices).
template <class V>
static inline FactorLanes<V> lanes_reversed(const FactorLanes<V>& f) {
  if constexpr (sizeof(V) == sizeof(C2))
    return f;
  else
    return {cx_reverse(f.lo), cx_reverse(f.hi)};
}

// The two lowest values of four-value lanes.
template <class V>
static inline FactorLanes<typename CxHalf<V>::type> lanes_lower(const FactorLanes<V>& f) {
  return {__builtin_shufflevector(f.lo, f.lo, 0, 1, 2, 3), __builtin_shufflevector(f.hi, f.hi, 0, 1, 2, 3)};
}

// The lanes of the values v[0] ... v[N-1].
template <class V>
static inline FactorLanes<V> lanes_from(const C2* v) {
  if constexpr (sizeof(V) == sizeof(C2)) {
    return {v[0]};
  } else if constexpr (sizeof(V) == 2 * sizeof(C2)) {
    return {__builtin_shufflevector(v[0], v[1], 0, 0, 2, 2), __builtin_shufflevector(v[0], v[1], 1, 1, 3, 3)};
  } else {
    using H = typename CxHalf<V>::type;
    const FactorLanes<H> a = lanes_from<H>(v), b = lanes_from<H>(v + 2);
    return {__builtin_shufflevector(a.lo, b.lo, 0, 1, 2, 3, 4, 5, 6, 7),
            __builtin_shufflevector(a.hi, b.hi, 0, 1, 2, 3, 4, 5, 6, 7)};
  }
}

// The value of lane pair j, j = 0 or 2 (2 only with four values a register).
template <class V>
static inline C2 lanes_value(const FactorLanes<V>& f, int j) {
  if constexpr (sizeof(V) == sizeof(C2)) {
    return f.v;
  } else {
    if constexpr (sizeof(V) == 4 * sizeof(C2)) {
      if (j != 0) return C2{f.lo[4], f.hi[4]};
    }
    return C2{f.lo[0], f.hi[0]};
  }
}

// The four vectors a product reads, nlo = (-wr, wr) and nhi = (-wi, wi) per
// value (the wide products read lo and hi only).
template <class V>
static inline CxFactor<V> lanes_factor(const FactorLanes<V>& f) {
  if constexpr (sizeof(V) == sizeof(C2)) {
    return cx_factor(f.v);
  } else {
    V flip{};
    for (int i = 0; i < 2 * cx_lanes<V>; ++i) flip[i] = i % 2 ? 1.0 : -1.0;
    return {f.lo, f.hi, f.lo * flip, f.hi * flip};
  }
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
// A run goes through its indices in groups of N = cx_lanes<V>: G_j = (X_{K+1+jN},
// ..., X_{K+(j+1)N}).  Each lane is a sequence of step N alpha, so the exact
// two-term identity X_{k+2N} = X_k + i sigma X_{k+N}, sigma = 2 sin(N alpha),
// gives G_{j+1} = G_{j-1} + i sigma G_j lane by lane: E = G_{j-1} and D = G_j
// are the two interleaved sets of values, as with one value a register.  A
// restart sets them from X_K: X_{K+m} = X_K + X_K p_m, p_m = e^{i m alpha} - 1
// for m = 1-N ... N, the p_m formed once per stage from p_1 = e^{i alpha} - 1
// (step_offsets) by (1 + p_m)(1 + p_1) - 1.
//
// Within a run of a block of 4096 doubles or more a sequence is carried as
// its difference from the base b = X_K: E - b and D - b advance by the same
// identity, with the full value X = b + (D - b) as the multiplier, and each
// factor is formed as b plus it.  A run turns its factors by at most 0.6
// radian, so the differences are small, their rounding errors are small too
// and do not add up over the run's steps the way those of the values would:
// the factors stay within about an ulp of the exact ones.  The shorter runs of
// smaller blocks carry the values themselves (based = false), at the cost of
// the plain recurrence.

// (1 + a)(1 + p1) - 1 = a + p1 + a p1: the offset of one more step.  Small
// offsets keep their relative accuracy (no 1 is added and taken away).
static inline C2 offset_next(C2 a, C2 p1) {
  return a + p1 + C2{a[0] * p1[0] - a[1] * p1[1], a[0] * p1[1] + a[1] * p1[0]};
}

// The offsets e^{i alpha} - 1 and e^{3 i alpha} - 1 from c1 = cos alpha, s1 =
// sin alpha: cos alpha - 1 = -s1^2 / (1 + c1), accurate to a few ulps of itself
// where c1 - 1 would keep only the absolute accuracy of c1.
static inline void step_offsets(double c1, double s1, C2* p1, C2* p3) {
  *p1 = C2{-(s1 * s1) / (1 + c1), s1};
  *p3 = offset_next(offset_next(*p1, *p1), *p1);
}

// The restart offsets p_m of one sequence step and its sigma, as lanes.
template <class V>
struct StepLanes {
  FactorLanes<V> pe, pd;  // p_m for m = 1-N ... 0 (E) and 1 ... N (D)
  V sig, nsig;            // 2 sin(N alpha) and its negation (as lanes_advance reads them)
};

// From p1 = e^{i alpha} - 1.
template <class V>
static inline StepLanes<V> step_lanes(C2 p1) {
  constexpr int n = cx_lanes<V>;
  C2 p[n + 1];
  p[0] = C2{0, 0};
  p[1] = p1;
  for (int m = 1; m < n; ++m) p[m + 1] = offset_next(p[m], p1);
  C2 e[n];  // m = j + 1 - n: e^{i m alpha} - 1 = conj(p_{-m})
  for (int j = 0; j < n; ++j) e[j] = cx_conj(p[n - 1 - j]);
  StepLanes<V> st;
  st.pe = lanes_from<V>(e);
  st.pd = lanes_from<V>(p + 1);
  if constexpr (n == 1) {
    st.sig = C2{-2 * p[1][1], 2 * p[1][1]};
    st.nsig = st.sig;  // unread
  } else {
    st.sig = lanes_of<V>(2 * p[n][1]);
    st.nsig = lanes_of<V>(-2 * p[n][1]);
  }
  return st;
}

template <class V, bool based>
struct FactorSeq {
  FactorLanes<V> b;     // base X_K in every lane (based only)
  FactorLanes<V> e, d;  // E and D, less b when based
};

// Run start at K from v = X_K.
template <class V, bool based>
static inline FactorSeq<V, based> seq_restart(C2 v, const StepLanes<V>& st) {
  FactorSeq<V, based> f;
  f.e = lanes_scale(v, st.pe);
  f.d = lanes_scale(v, st.pd);
  if constexpr (based) {
    f.b = lanes_splat<V>(v);
  } else {
    const FactorLanes<V> bv = lanes_splat<V>(v);
    f.e = lanes_add(bv, f.e);
    f.d = lanes_add(bv, f.d);
  }
  return f;
}
// D's values.
template <class V, bool based>
static inline FactorLanes<V> seq_value(const FactorSeq<V, based>& f) {
  if constexpr (based)
    return lanes_add(f.b, f.d);
  else
    return f.d;
}
// Returns D's values (the factors of the current group) and moves to the next
// group: E becomes D, D becomes E + i sigma D.
template <class V, bool based>
static inline FactorLanes<V> seq_next(FactorSeq<V, based>& f, const StepLanes<V>& st) {
  const FactorLanes<V> x = seq_value(f);
  const FactorLanes<V> n = lanes_advance(f.e, x, st.sig, st.nsig);
  f.e = f.d;
  f.d = n;
  return x;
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
// pi/128, and those of sincos_pi_inv beyond.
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
    w = sincos_pi_inv(m);  // the angle 2 pi stage_angle_unit(s, shifted)
  *c1 = w[0];
  *s1 = w[1];
}

template <class V, bool conj, bool based, bool upper>
static inline void stage_plain_runs(int s, double* x, double c1, double s1) {
  constexpr int n = cx_lanes<V>;  // indices a group
  const int d = s / 4;     // quarter length in doubles
  const int q = s / 8;     // quarter length in complex values
  const int l8 = s / 16;   // middle of the quarter
  plain_bfly_one<conj, upper>(x, d);

  const double unit = stage_angle_unit(s, false);
  // w^k (1) and w^3k (3): steps of 2e and 6e.
  C2 p1, p3;
  step_offsets(c1, s1, &p1, &p3);
  const StepLanes<V> st1 = step_lanes<V>(p1), st3 = step_lanes<V>(p3);
  const int run = stage_run(l8);
  FactorSeq<V, based> f1 = seq_restart<V, based>(C2{1, 0}, st1), f3 = seq_restart<V, based>(C2{1, 0}, st3);
  int kb = 0, left = 0;
  for (;;) {
    const int kend = kb + run < l8 - 2 ? kb + run : l8 - 2;
    int k = kb + 1;
    // Indices k ... k+n-1 with D's values; the mirrors q-k-n+1 ... q-k take
    // them in reverse order.  Two groups a pass, so that E and D change roles
    // without register moves.
#pragma GCC unroll 2
    for (; k + n - 1 <= kend; k += n) {
      const FactorLanes<V> g1 = seq_next(f1, st1), g3 = seq_next(f3, st3);
      plain_bfly_mirrored<V, conj, upper>(x + 2 * k, x + 2 * (q - k - n + 1), d, lanes_factor(g1),
                                          lanes_factor(g3), lanes_factor(lanes_reversed(g1)),
                                          lanes_factor(lanes_reversed(g3)));
    }
    left = kend + 1 - k;  // 0, or 2 with four values a register: D's lower half
    if constexpr (n == 4) {
      if (left > 0) {
        using H = typename CxHalf<V>::type;
        const FactorLanes<H> g1 = lanes_lower(seq_value(f1)), g3 = lanes_lower(seq_value(f3));
        plain_bfly_mirrored<H, conj, upper>(x + 2 * k, x + 2 * (q - k - 1), d, lanes_factor(g1),
                                            lanes_factor(g3), lanes_factor(lanes_reversed(g1)),
                                            lanes_factor(lanes_reversed(g3)));
      }
    }
    if (kend == l8 - 2) break;
    kb = kend;
    C2 w1, w3;
    plain_restart(kb, l8, unit, &w1, &w3);
    f1 = seq_restart<V, based>(w1, st1);
    f3 = seq_restart<V, based>(w3, st3);
  }
  // Index L8 - 1 is the lane of D after the run's last indices.
  const CxFactor<C2> fd1 = cx_factor(lanes_value(seq_value(f1), left));
  const CxFactor<C2> fd3 = cx_factor(lanes_value(seq_value(f3), left));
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

// The shifted factors of D's lanes, or of their mirrors in reverse order.
template <class V>
static inline ShiftedFactors<V> shifted_lanes(const FactorLanes<V>& u, const FactorLanes<V>& v,
                                              const FactorLanes<V>& u3, const FactorLanes<V>& v3) {
  return {lanes_factor(u), lanes_factor(v), lanes_factor(u3), lanes_factor(v3)};
}
template <class V>
static inline ShiftedFactors<V> shifted_lanes_reversed(const FactorLanes<V>& u, const FactorLanes<V>& v,
                                                       const FactorLanes<V>& u3, const FactorLanes<V>& v3) {
  return shifted_lanes(lanes_reversed(u), lanes_reversed(v), lanes_reversed(u3), lanes_reversed(v3));
}

template <class V, bool based>
static inline void stage_shifted_runs(int s, double* x, double c1, double s1) {
  constexpr int n = cx_lanes<V>;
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
  C2 p1, p3;
  step_offsets(c1, s1, &p1, &p3);
  const StepLanes<V> st1 = step_lanes<V>(p1), st3 = step_lanes<V>(p3);
  const int run = stage_run(l8);
  // Sequences u^k (u), omega u^k (v), u^3k (u3), omega^3 u^3k (v3), as in the plain stage.
  FactorSeq<V, based> fu = seq_restart<V, based>(C2{1, 0}, st1);
  FactorSeq<V, based> fv = seq_restart<V, based>(C2{kSqrtHalf, kSqrtHalf}, st1);
  FactorSeq<V, based> fu3 = seq_restart<V, based>(C2{1, 0}, st3);
  FactorSeq<V, based> fv3 = seq_restart<V, based>(C2{-kSqrtHalf, kSqrtHalf}, st3);
  int kb = 0, left = 0;
  for (;;) {
    const int kend = kb + run < l8 - 2 ? kb + run : l8 - 2;
    int k = kb + 1;
#pragma GCC unroll 2
    for (; k + n - 1 <= kend; k += n) {
      const FactorLanes<V> gu = seq_next(fu, st1), gv = seq_next(fv, st1);
      const FactorLanes<V> gu3 = seq_next(fu3, st3), gv3 = seq_next(fv3, st3);
      shifted_bfly_mirrored<V>(x + 2 * k, x + 2 * (q - k - n + 1), d, shifted_lanes(gu, gv, gu3, gv3),
                               shifted_lanes_reversed(gu, gv, gu3, gv3));
    }
    left = kend + 1 - k;
    if constexpr (n == 4) {
      if (left > 0) {
        const auto gu = lanes_lower(seq_value(fu)), gv = lanes_lower(seq_value(fv));
        const auto gu3 = lanes_lower(seq_value(fu3)), gv3 = lanes_lower(seq_value(fv3));
        shifted_bfly_mirrored(x + 2 * k, x + 2 * (q - k - 1), d, shifted_lanes(gu, gv, gu3, gv3),
                              shifted_lanes_reversed(gu, gv, gu3, gv3));
      }
    }
    if (kend == l8 - 2) break;
    kb = kend;
    C2 u, v, u3, v3;
    shifted_restart(kb, l8, unit, &u, &v, &u3, &v3);
    fu = seq_restart<V, based>(u, st1);
    fv = seq_restart<V, based>(v, st1);
    fu3 = seq_restart<V, based>(u3, st3);
    fv3 = seq_restart<V, based>(v3, st3);
  }
  const ShiftedFactors<C2> fd = {
      cx_factor(lanes_value(seq_value(fu), left)), cx_factor(lanes_value(seq_value(fv), left)),
      cx_factor(lanes_value(seq_value(fu3), left)), cx_factor(lanes_value(seq_value(fv3), left))};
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
