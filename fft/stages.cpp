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

#include "fft/fft.h"

#include "fft/complex2.h"

#include <cassert>
#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kSqrtHalf = 0.7071067811865476;
constexpr double kCos8 = 0.9238795325112867;  // cos(pi/8)
constexpr double kSin8 = 0.3826834323650898;  // sin(pi/8)

// ---- Butterflies at p0 = x + 2k; d = 2q is the quarter length in doubles ----

// Reads z0..z3, conjugated when conj is set.
template <bool conj>
inline void load4(const double* p0, int d, C2* z) {
  for (int t = 0; t < 4; ++t) z[t] = conj ? c2_conj(c2_load(p0 + t * d)) : c2_load(p0 + t * d);
}

// Plain butterfly with factors 1 and 1 (index 0).
template <bool conj>
inline void plain_bfly_one(double* p0, int d) {
  C2 z[4];
  load4<conj>(p0, d, z);
  C2 a0 = z[0] + z[2], a1 = z[0] - z[2], a2 = z[1] + z[3], a3 = c2_mul_i(z[1] - z[3]);
  c2_store(p0, a0 + a2);
  c2_store(p0 + d, a0 - a2);
  c2_store(p0 + 2 * d, a1 + a3);
  c2_store(p0 + 3 * d, a1 - a3);
}

// Plain butterfly with factors omega and omega^3 (index L8):
// omega b = (b + i b) sqrt(1/2), omega^3 c = (i c - c) sqrt(1/2).
template <bool conj>
inline void plain_bfly_omega(double* p0, int d) {
  C2 z[4];
  load4<conj>(p0, d, z);
  C2 a0 = z[0] + z[2], a1 = z[0] - z[2], a2 = z[1] + z[3], a3 = c2_mul_i(z[1] - z[3]);
  c2_store(p0, a0 + a2);
  c2_store(p0 + d, a0 - a2);
  C2 b = a1 + a3, c = a1 - a3;
  c2_store(p0 + 2 * d, (b + c2_mul_i(b)) * kSqrtHalf);
  c2_store(p0 + 3 * d, (c2_mul_i(c) - c) * kSqrtHalf);
}

// Factor (wr, wi) held as the four vectors a product needs:
// lo = (wr, wr), hi = (wi, wi), nlo = (-wr, wr), nhi = (-wi, wi).
struct Factor {
  C2 lo, hi, nlo, nhi;
};
inline Factor factor_of(C2 w) {
  const C2Bits flip = {(long long)0x8000000000000000ULL, 0};
  C2 lo = __builtin_shufflevector(w, w, 0, 0), hi = __builtin_shufflevector(w, w, 1, 1);
  return {lo, hi, (C2)((C2Bits)lo ^ flip), (C2)((C2Bits)hi ^ flip)};
}
// v w = v lo + swap(v) nhi;   v (i conj w) = v (wi + i wr) = v hi + swap(v) nlo.
inline C2 mul_w(C2 v, const Factor& f) { return v * f.lo + c2_swap(v) * f.nhi; }
inline C2 mul_i_conj_w(C2 v, const Factor& f) { return v * f.hi + c2_swap(v) * f.nlo; }

// Plain butterflies at index k (at pk, factors w1 = w^k, w3 = w^3k) and at its
// mirror q - k (at pm, factors i conj w1 and -i conj w3; the minus is moved
// onto the operand, which is exact).
template <bool conj>
inline void plain_bfly_mirrored(double* pk, double* pm, int d, const Factor& w1, const Factor& w3) {
  C2 z[4];
  load4<conj>(pk, d, z);
  C2 a0 = z[0] + z[2], a1 = z[0] - z[2], a2 = z[1] + z[3], a3 = c2_mul_i(z[1] - z[3]);
  c2_store(pk, a0 + a2);
  c2_store(pk + d, a0 - a2);
  c2_store(pk + 2 * d, mul_w(a1 + a3, w1));
  c2_store(pk + 3 * d, mul_w(a1 - a3, w3));
  load4<conj>(pm, d, z);
  a0 = z[0] + z[2], a1 = z[0] - z[2], a2 = z[1] + z[3], a3 = c2_mul_i(z[1] - z[3]);
  c2_store(pm, a0 + a2);
  c2_store(pm + d, a0 - a2);
  c2_store(pm + 2 * d, mul_i_conj_w(a1 + a3, w1));
  c2_store(pm + 3 * d, mul_i_conj_w(a3 - a1, w3));
}

// Shifted butterfly with scalar factors U = u^k, V = omega u^k, U3 = u^3k, V3 = omega^3 u^3k
// (index L8).
inline void shifted_bfly(double* p0, int d, double ur, double ui, double vr, double vi,
                         double u3r, double u3i, double v3r, double v3i) {
  C2 z[4];
  load4<false>(p0, d, z);
  C2 iz2 = c2_mul_i(z[2]), iz3 = c2_mul_i(z[3]);
  C2 p = c2_mul(z[0] + iz2, ur, ui), r = c2_mul(z[1] + iz3, vr, vi);
  c2_store(p0, p + r);
  c2_store(p0 + d, p - r);
  C2 s = c2_mul(z[0] - iz2, u3r, u3i), t = c2_mul(z[1] - iz3, v3r, v3i);
  c2_store(p0 + 2 * d, s + t);
  c2_store(p0 + 3 * d, s - t);
}

// Shifted butterflies at index k (at pk, factors U = u^k, V = omega u^k,
// U3 = u^3k, V3 = omega^3 u^3k) and at its mirror q - k (at pm), whose factors
// are i conj V, i conj U, -i conj V3, -i conj U3; the minus signs of the last
// two are moved onto the results, which is exact.
inline void shifted_bfly_mirrored(double* pk, double* pm, int d, const Factor& u, const Factor& v,
                                  const Factor& u3, const Factor& v3) {
  C2 z[4];
  load4<false>(pk, d, z);
  C2 iz2 = c2_mul_i(z[2]), iz3 = c2_mul_i(z[3]);
  C2 p = mul_w(z[0] + iz2, u), r = mul_w(z[1] + iz3, v);
  C2 s = mul_w(z[0] - iz2, u3), t = mul_w(z[1] - iz3, v3);
  c2_store(pk, p + r);
  c2_store(pk + d, p - r);
  c2_store(pk + 2 * d, s + t);
  c2_store(pk + 3 * d, s - t);
  load4<false>(pm, d, z);
  iz2 = c2_mul_i(z[2]), iz3 = c2_mul_i(z[3]);
  p = mul_i_conj_w(z[0] + iz2, v), r = mul_i_conj_w(z[1] + iz3, u);
  s = mul_i_conj_w(z[0] - iz2, v3), t = mul_i_conj_w(z[1] - iz3, u3);
  c2_store(pm, p + r);
  c2_store(pm + d, p - r);
  c2_store(pm + 2 * d, -s - t);
  c2_store(pm + 3 * d, t - s);
}

// Shifted butterfly with factors 1, omega, 1, omega^3 (index 0).
inline void shifted_bfly_one(double* p0, int d) {
  C2 z[4];
  load4<false>(p0, d, z);
  C2 iz2 = c2_mul_i(z[2]), iz3 = c2_mul_i(z[3]);
  C2 b0 = z[0] + iz2, b1 = z[0] - iz2, b2 = z[1] + iz3, b3 = z[1] - iz3;
  C2 r = (b2 + c2_mul_i(b2)) * kSqrtHalf;  // omega b2
  C2 t = (c2_mul_i(b3) - b3) * kSqrtHalf;  // omega^3 b3
  c2_store(p0, b0 + r);
  c2_store(p0 + d, b0 - r);
  c2_store(p0 + 2 * d, b1 + t);
  c2_store(p0 + 3 * d, b1 - t);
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
      e1 = e1 + c2_swap(d1) * step1;
      e3 = e3 + c2_swap(d3) * step3;
      const Factor fd1 = factor_of(d1), fd3 = factor_of(d3);
      const Factor fe1 = factor_of(e1), fe3 = factor_of(e3);
      plain_bfly_mirrored<conj>(x + 2 * k, x + 2 * (q - k), d, fd1, fd3);
      plain_bfly_mirrored<conj>(x + 2 * k + 2, x + 2 * (q - k - 1), d, fe1, fe3);
      d1 = d1 + c2_swap(e1) * step1;
      d3 = d3 + c2_swap(e3) * step3;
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
  plain_bfly_mirrored<conj>(x + 2 * (l8 - 1), x + 2 * (l8 + 1), d, factor_of(d1), factor_of(d3));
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
  shifted_bfly_one(x, d);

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
      eu = eu + c2_swap(du) * step1;
      ev = ev + c2_swap(dv) * step1;
      eu3 = eu3 + c2_swap(du3) * step3;
      ev3 = ev3 + c2_swap(dv3) * step3;
      shifted_bfly_mirrored(x + 2 * k, x + 2 * (q - k), d, factor_of(du), factor_of(dv),
                            factor_of(du3), factor_of(dv3));
      shifted_bfly_mirrored(x + 2 * k + 2, x + 2 * (q - k - 1), d, factor_of(eu), factor_of(ev),
                            factor_of(eu3), factor_of(ev3));
      du = du + c2_swap(eu) * step1;
      dv = dv + c2_swap(ev) * step1;
      du3 = du3 + c2_swap(eu3) * step3;
      dv3 = dv3 + c2_swap(ev3) * step3;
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
  shifted_bfly_mirrored(x + 2 * (l8 - 1), x + 2 * (l8 + 1), d, factor_of(du), factor_of(dv),
                        factor_of(du3), factor_of(dv3));
  // Index L8: u^L8 = e^{i pi/8}, omega u^L8 = u^3L8 = e^{3i pi/8}, omega^3 u^3L8 = e^{9i pi/8}.
  shifted_bfly(x + 2 * l8, d, kCos8, kSin8, kSin8, kCos8, kSin8, kCos8, -kCos8, -kSin8);
}
