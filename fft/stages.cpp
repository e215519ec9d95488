// Split-radix stages: one radix-4 decimation-in-frequency step on a block.
//
// A block of s doubles holds M = s/2 complex values; q = M/4 is the quarter
// length.  For each index k < q the stage reads z0..z3 = x[k + {0,1,2,3} q]
// and writes, with w = e^{2 pi i/M}, u = e^{i pi/M}, omega = e^{i pi/4}:
//
//   plain:    a0 = z0 + z2, a1 = z0 - z2, a2 = z1 + z3, a3 = z1 - z3,
//             x[k] = a0 + a2, x[k+q] = a0 - a2,
//             x[k+2q] = (a1 + i a3) w^k, x[k+3q] = (a1 - i a3) w^3k;
//   shifted:  b0,b1 = z0 +- i z2, b2,b3 = z1 +- i z3,
//             x[k], x[k+q]   = b0 u^k   +- b2 omega u^k,
//             x[k+2q], x[k+3q] = b1 u^3k +- b3 omega^3 u^3k.
//
// Factors.  Every factor sequence X_k = X_0 e^{i k alpha} is advanced by the
// exact two-term identity X_{k+2} = X_k + 2 i sin(alpha) X_{k+1}, as two
// interleaved values: E at even and D at odd distance from the start of a run.
// A run covers at most 64 indices; the next one restarts E and D from the
// library sine and cosine, so no value is advanced more than 32 times.
// Triple-angle values come from (c, s) -> (c - t s, t c - s), t = 4 s c.
//
// Visiting order.  Index 0 first (factors 1 and omega).  Runs then go up from
// k = 1 to L8 - 2, L8 = M/8, two indices per step; each step also does the
// mirrored indices q-k and q-k-1, whose factors are the same doubles swapped
// and negated:  w^{q-k} = i conj(w^k),  w^{3(q-k)} = -i conj(w^3k),
//   u^{q-k} = i conj(omega u^k),            omega u^{q-k} = i conj(u^k),
//   u^{3(q-k)} = -i conj(omega^3 u^3k),     omega^3 u^{3(q-k)} = -i conj(u^3k).
// Last come L8 - 1 (factors from D), L8 (literal factors) and its mirror L8 + 1.
//
// Complex values are handled as (re, im) vector pairs; each lane does the
// scalar formula's own operations, so the rounding is that of the formulas.

#include "fft/butterfly.h"
#include "fft/complex2.h"
#include "fft/fft_internal.h"

#include <cassert>
#include <cmath>

namespace {

// ---- Butterflies at p0 = x + 2k; d = 2q is the quarter length in doubles ----

// Reads z0..z3, conjugated when conj is set.
template <bool conj>
inline void load4(const double* p0, int d, C2* z) {
  for (int t = 0; t < 4; ++t) z[t] = conj ? cx_conj(cx_load(p0 + t * d)) : cx_load(p0 + t * d);
}

inline void store4(double* p0, int d, const C2* y) {
  for (int t = 0; t < 4; ++t) cx_store(p0 + t * d, y[t]);
}

// Plain butterfly with factors 1 and 1 (index 0).
template <bool conj>
inline void plain_bfly_one(double* p0, int d) {
  C2 z[4], y[4];
  load4<conj>(p0, d, z);
  plain_bfly(z[0], z[1], z[2], z[3], y);
  store4(p0, d, y);
}

// Plain butterfly with factors omega and omega^3 (index L8).
template <bool conj>
inline void plain_bfly_omega(double* p0, int d) {
  C2 z[4], y[4];
  load4<conj>(p0, d, z);
  plain_bfly(z[0], z[1], z[2], z[3], y);
  y[2] = cx_mul_omega(y[2]);
  y[3] = cx_mul_omega3(y[3]);
  store4(p0, d, y);
}

// Plain butterflies at index k (at pk, factors w1 = w^k, w3 = w^3k) and at its
// mirror q - k (at pm, factors i conj w1 and -i conj w3; the minus is moved
// onto the operand, which is exact).
template <bool conj>
inline void plain_bfly_mirrored(double* pk, double* pm, int d, const CxFactor<C2>& w1,
                                const CxFactor<C2>& w3) {
  C2 z[4], a[4];
  load4<conj>(pk, d, z);
  plain_sums(z[0], z[1], z[2], z[3], a);
  cx_store(pk, a[0] + a[2]);
  cx_store(pk + d, a[0] - a[2]);
  cx_store(pk + 2 * d, cx_mul(a[1] + a[3], w1));
  cx_store(pk + 3 * d, cx_mul(a[1] - a[3], w3));
  load4<conj>(pm, d, z);
  plain_sums(z[0], z[1], z[2], z[3], a);
  cx_store(pm, a[0] + a[2]);
  cx_store(pm + d, a[0] - a[2]);
  cx_store(pm + 2 * d, cx_mul_i_conj(a[1] + a[3], w1));
  cx_store(pm + 3 * d, cx_mul_i_conj(a[3] - a[1], w3));
}

// Shifted butterflies at index k (at pk, factors U = u^k, V = omega u^k,
// U3 = u^3k, V3 = omega^3 u^3k) and at its mirror q - k (at pm), whose factors
// are i conj V, i conj U, -i conj V3, -i conj U3; the minus signs of the last
// two are moved onto the results, which is exact.
inline void shifted_bfly_mirrored(double* pk, double* pm, int d, const CxFactor<C2>& u,
                                  const CxFactor<C2>& v, const CxFactor<C2>& u3,
                                  const CxFactor<C2>& v3) {
  C2 z[4], y[4], b[4];
  load4<false>(pk, d, z);
  shifted_bfly(z[0], z[1], z[2], z[3], u, v, u3, v3, y);
  store4(pk, d, y);
  load4<false>(pm, d, z);
  shifted_sums(z[0], z[1], z[2], z[3], b);
  C2 p = cx_mul_i_conj(b[0], v), r = cx_mul_i_conj(b[2], u);
  C2 s = cx_mul_i_conj(b[1], v3), t = cx_mul_i_conj(b[3], u3);
  cx_store(pm, p + r);
  cx_store(pm + d, p - r);
  cx_store(pm + 2 * d, -s - t);
  cx_store(pm + 3 * d, t - s);
}

// ---- Factor helpers ----

// (cr, ci) -> the value at three times its angle: (cr - t ci, t cr - ci), t = 4 ci cr.
inline C2 triple_angle(C2 c) {
  const double cr = c[0], ci = c[1];
  const double t = 4 * ci * cr;
  return C2{cr - t * ci, t * cr - ci};
}

// omega (cr + i ci) = ((cr - ci) sqrt(1/2), (cr + ci) sqrt(1/2)).
inline C2 rotate_omega(C2 c) { return C2{(c[0] - c[1]) * kSqrtHalf, (c[0] + c[1]) * kSqrtHalf}; }
// omega^3 (cr + i ci) = (-(cr + ci) sqrt(1/2), (cr - ci) sqrt(1/2)).
inline C2 rotate_omega3(C2 c) { return C2{-(c[0] + c[1]) * kSqrtHalf, (c[0] - c[1]) * kSqrtHalf}; }

// ---- Plain stage, shared by the conjugating variant ----

template <bool conj>
inline void stage_plain(int s, double* x) {
  const int d = s / 4;     // quarter length in doubles
  const int q = s / 8;     // quarter length in complex values
  const int l8 = s / 16;   // middle of the quarter
  plain_bfly_one<conj>(x, d);

  const double e = kHalfPi / (s / 4);
  const double c1 = std::cos(2 * e), s1 = std::sin(2 * e);
  const double t1 = 4 * s1 * c1;
  const double sig1 = 2 * s1;
  const double sig3 = 2 * (t1 * c1 - s1);
  // E: index k-1 (then k+1), D: index k, for w^k (1) and w^3k (3), as (re, im).
  // X + swap(Y) (-sig, sig) = (X.r - sig Y.i, X.i + sig Y.r): the recurrence step.
  const C2 step1 = {-sig1, sig1}, step3 = {-sig3, sig3};
  C2 e1 = {1, 0}, e3 = {1, 0}, d1 = {c1, s1}, d3 = triple_angle(d1);
  int kb = 0;
  for (;;) {
    const int kend = kb + 64 < l8 - 2 ? kb + 64 : l8 - 2;
    for (int k = kb + 1; k < kend; k += 2) {
      e1 = e1 + cx_swap(d1) * step1;
      e3 = e3 + cx_swap(d3) * step3;
      plain_bfly_mirrored<conj>(x + 2 * k, x + 2 * (q - k), d, cx_factor(d1), cx_factor(d3));
      plain_bfly_mirrored<conj>(x + 2 * k + 2, x + 2 * (q - k - 1), d, cx_factor(e1), cx_factor(e3));
      d1 = d1 + cx_swap(e1) * step1;
      d3 = d3 + cx_swap(e3) * step3;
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
  plain_bfly_mirrored<conj>(x + 2 * (l8 - 1), x + 2 * (l8 + 1), d, cx_factor(d1), cx_factor(d3));
  plain_bfly_omega<conj>(x + 2 * l8, d);
}

}  // namespace

void cfft_stage_plain(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  stage_plain<false>(s, a);
}

void cfft_stage_plain_conj(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  stage_plain<true>(s, a);
}

void cfft_stage_shifted(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  double* x = a;
  const int d = s / 4;
  const int q = s / 8;
  const int l8 = s / 16;
  {
    C2 z[4], y[4];
    load4<false>(x, d, z);
    shifted_bfly_one(z[0], z[1], z[2], z[3], y);
    store4(x, d, y);
  }

  const double e = kHalfPi / (s / 2);
  const double c1 = std::cos(2 * e), s1 = std::sin(2 * e);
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
      eu = eu + cx_swap(du) * step1;
      ev = ev + cx_swap(dv) * step1;
      eu3 = eu3 + cx_swap(du3) * step3;
      ev3 = ev3 + cx_swap(dv3) * step3;
      shifted_bfly_mirrored(x + 2 * k, x + 2 * (q - k), d, cx_factor(du), cx_factor(dv),
                            cx_factor(du3), cx_factor(dv3));
      shifted_bfly_mirrored(x + 2 * k + 2, x + 2 * (q - k - 1), d, cx_factor(eu), cx_factor(ev),
                            cx_factor(eu3), cx_factor(ev3));
      du = du + cx_swap(eu) * step1;
      dv = dv + cx_swap(ev) * step1;
      du3 = du3 + cx_swap(eu3) * step3;
      dv3 = dv3 + cx_swap(ev3) * step3;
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
  shifted_bfly_mirrored(x + 2 * (l8 - 1), x + 2 * (l8 + 1), d, cx_factor(du), cx_factor(dv),
                        cx_factor(du3), cx_factor(dv3));
  // Index L8: u^L8 = e^{i pi/8}, omega u^L8 = u^3L8 = e^{3i pi/8}, omega^3 u^3L8 = e^{9i pi/8}.
  C2 z[4], y[4];
  load4<false>(x + 2 * l8, d, z);
  shifted_bfly(z[0], z[1], z[2], z[3], cx_factor(C2{kCos8, kSin8}), cx_factor(C2{kSin8, kCos8}),
               cx_factor(C2{kSin8, kCos8}), cx_factor(C2{-kCos8, -kSin8}), y);
  store4(x + 2 * l8, d, y);
}
