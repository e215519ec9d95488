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

#include "fft/fft.h"

#include <cassert>
#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kSqrtHalf = 0.7071067811865476;
constexpr double kCos8 = 0.9238795325112867;  // cos(pi/8)
constexpr double kSin8 = 0.3826834323650898;  // sin(pi/8)

// ---- Butterflies; d = 2q is the quarter length in doubles ----

// Plain butterfly at double offset o with factors (w1r, w1i) = w^k and
// (w3r, w3i) = w^3k.  cs = -1 reads the conjugates of z0..z3.
inline void plain_bfly(double* x, int o, int d, double cs, double w1r, double w1i, double w3r,
                       double w3i) {
  double* p0 = x + o;
  double* p1 = p0 + d;
  double* p2 = p1 + d;
  double* p3 = p2 + d;
  double z0r = p0[0], z0i = cs * p0[1];
  double z1r = p1[0], z1i = cs * p1[1];
  double z2r = p2[0], z2i = cs * p2[1];
  double z3r = p3[0], z3i = cs * p3[1];
  double a0r = z0r + z2r, a0i = z0i + z2i;
  double a1r = z0r - z2r, a1i = z0i - z2i;
  double a2r = z1r + z3r, a2i = z1i + z3i;
  double a3r = z1r - z3r, a3i = z1i - z3i;
  p0[0] = a0r + a2r;
  p0[1] = a0i + a2i;
  p1[0] = a0r - a2r;
  p1[1] = a0i - a2i;
  double br = a1r - a3i, bi = a1i + a3r;  // a1 + i a3
  double cr = a1r + a3i, ci = a1i - a3r;  // a1 - i a3
  p2[0] = br * w1r - bi * w1i;
  p2[1] = br * w1i + bi * w1r;
  p3[0] = cr * w3r - ci * w3i;
  p3[1] = cr * w3i + ci * w3r;
}

// Plain butterfly with factors 1 and 1 (index 0).
inline void plain_bfly_one(double* x, int d, double cs) {
  double* p0 = x;
  double* p1 = p0 + d;
  double* p2 = p1 + d;
  double* p3 = p2 + d;
  double z0r = p0[0], z0i = cs * p0[1];
  double z1r = p1[0], z1i = cs * p1[1];
  double z2r = p2[0], z2i = cs * p2[1];
  double z3r = p3[0], z3i = cs * p3[1];
  double a0r = z0r + z2r, a0i = z0i + z2i;
  double a1r = z0r - z2r, a1i = z0i - z2i;
  double a2r = z1r + z3r, a2i = z1i + z3i;
  double a3r = z1r - z3r, a3i = z1i - z3i;
  p0[0] = a0r + a2r;
  p0[1] = a0i + a2i;
  p1[0] = a0r - a2r;
  p1[1] = a0i - a2i;
  p2[0] = a1r - a3i;
  p2[1] = a1i + a3r;
  p3[0] = a1r + a3i;
  p3[1] = a1i - a3r;
}

// Plain butterfly with factors omega and omega^3 (index L8).
inline void plain_bfly_omega(double* x, int o, int d, double cs) {
  double* p0 = x + o;
  double* p1 = p0 + d;
  double* p2 = p1 + d;
  double* p3 = p2 + d;
  double z0r = p0[0], z0i = cs * p0[1];
  double z1r = p1[0], z1i = cs * p1[1];
  double z2r = p2[0], z2i = cs * p2[1];
  double z3r = p3[0], z3i = cs * p3[1];
  double a0r = z0r + z2r, a0i = z0i + z2i;
  double a1r = z0r - z2r, a1i = z0i - z2i;
  double a2r = z1r + z3r, a2i = z1i + z3i;
  double a3r = z1r - z3r, a3i = z1i - z3i;
  p0[0] = a0r + a2r;
  p0[1] = a0i + a2i;
  p1[0] = a0r - a2r;
  p1[1] = a0i - a2i;
  double br = a1r - a3i, bi = a1i + a3r;
  double cr = a1r + a3i, ci = a1i - a3r;
  p2[0] = (br - bi) * kSqrtHalf;
  p2[1] = (br + bi) * kSqrtHalf;
  p3[0] = -(cr + ci) * kSqrtHalf;
  p3[1] = (cr - ci) * kSqrtHalf;
}

// Shifted butterfly at double offset o with factors U = u^k, V = omega u^k,
// U3 = u^3k, V3 = omega^3 u^3k.
inline void shifted_bfly(double* x, int o, int d, double ur, double ui, double vr, double vi,
                         double u3r, double u3i, double v3r, double v3i) {
  double* p0 = x + o;
  double* p1 = p0 + d;
  double* p2 = p1 + d;
  double* p3 = p2 + d;
  double z0r = p0[0], z0i = p0[1];
  double z1r = p1[0], z1i = p1[1];
  double z2r = p2[0], z2i = p2[1];
  double z3r = p3[0], z3i = p3[1];
  double b0r = z0r - z2i, b0i = z0i + z2r;  // z0 + i z2
  double b1r = z0r + z2i, b1i = z0i - z2r;  // z0 - i z2
  double b2r = z1r - z3i, b2i = z1i + z3r;  // z1 + i z3
  double b3r = z1r + z3i, b3i = z1i - z3r;  // z1 - i z3
  double pr = b0r * ur - b0i * ui, pi = b0r * ui + b0i * ur;
  double rr = b2r * vr - b2i * vi, ri = b2r * vi + b2i * vr;
  p0[0] = pr + rr;
  p0[1] = pi + ri;
  p1[0] = pr - rr;
  p1[1] = pi - ri;
  double sr = b1r * u3r - b1i * u3i, si = b1r * u3i + b1i * u3r;
  double tr = b3r * v3r - b3i * v3i, ti = b3r * v3i + b3i * v3r;
  p2[0] = sr + tr;
  p2[1] = si + ti;
  p3[0] = sr - tr;
  p3[1] = si - ti;
}

// Shifted butterfly with factors 1, omega, 1, omega^3 (index 0).
inline void shifted_bfly_one(double* x, int d) {
  double* p0 = x;
  double* p1 = p0 + d;
  double* p2 = p1 + d;
  double* p3 = p2 + d;
  double z0r = p0[0], z0i = p0[1];
  double z1r = p1[0], z1i = p1[1];
  double z2r = p2[0], z2i = p2[1];
  double z3r = p3[0], z3i = p3[1];
  double b0r = z0r - z2i, b0i = z0i + z2r;
  double b1r = z0r + z2i, b1i = z0i - z2r;
  double b2r = z1r - z3i, b2i = z1i + z3r;
  double b3r = z1r + z3i, b3i = z1i - z3r;
  double rr = (b2r - b2i) * kSqrtHalf, ri = (b2r + b2i) * kSqrtHalf;    // omega b2
  double tr = -(b3r + b3i) * kSqrtHalf, ti = (b3r - b3i) * kSqrtHalf;   // omega^3 b3
  p0[0] = b0r + rr;
  p0[1] = b0i + ri;
  p1[0] = b0r - rr;
  p1[1] = b0i - ri;
  p2[0] = b1r + tr;
  p2[1] = b1i + ti;
  p3[0] = b1r - tr;
  p3[1] = b1i - ti;
}

// ---- Factor helpers ----

// (cr, ci) -> the value at three times its angle.
inline void triple_angle(double cr, double ci, double* tr, double* ti) {
  double t = 4 * ci * cr;
  *tr = cr - t * ci;
  *ti = t * cr - ci;
}

// ---- Plain stage, shared by the conjugating variant (cs = -1) ----

inline void stage_plain(int s, double* x, double cs) {
  const int d = s / 4;     // quarter length in doubles
  const int q = s / 8;     // quarter length in complex values
  const int l8 = s / 16;   // middle of the quarter
  plain_bfly_one(x, d, cs);

  const double e = kHalfPi / (s / 4);
  const double c1 = std::cos(2 * e), s1 = std::sin(2 * e);
  const double t1 = 4 * s1 * c1;
  const double sig1 = 2 * s1;
  const double sig3 = 2 * (t1 * c1 - s1);
  // E: index k-1 (then k+1), D: index k, for w^k (1) and w^3k (3).
  double e1r = 1, e1i = 0, e3r = 1, e3i = 0;
  double d1r = c1, d1i = s1, d3r, d3i;
  triple_angle(c1, s1, &d3r, &d3i);
  int kb = 0;
  for (;;) {
    const int kend = kb + 64 < l8 - 2 ? kb + 64 : l8 - 2;
    for (int k = kb + 1; k < kend; k += 2) {
      e1r = e1r - sig1 * d1i;
      e1i = e1i + sig1 * d1r;
      e3r = e3r - sig3 * d3i;
      e3i = e3i + sig3 * d3r;
      plain_bfly(x, 2 * k, d, cs, d1r, d1i, d3r, d3i);
      plain_bfly(x, 2 * k + 2, d, cs, e1r, e1i, e3r, e3i);
      plain_bfly(x, 2 * (q - k), d, cs, d1i, d1r, -d3i, -d3r);
      plain_bfly(x, 2 * (q - k - 1), d, cs, e1i, e1r, -e3i, -e3r);
      d1r = d1r - sig1 * e1i;
      d1i = d1i + sig1 * e1r;
      d3r = d3r - sig3 * e3i;
      d3i = d3i + sig3 * e3r;
    }
    if (kend == l8 - 2) break;
    kb = kend;
    const double g = 2 * kb;
    const double ck = std::cos(e * g), sk = std::sin(e * g);
    e1r = ck;
    e1i = sk;
    triple_angle(e1r, e1i, &e3r, &e3i);
    d1r = c1 * ck - s1 * sk;
    d1i = c1 * sk + s1 * ck;
    triple_angle(d1r, d1i, &d3r, &d3i);
  }
  plain_bfly(x, 2 * (l8 - 1), d, cs, d1r, d1i, d3r, d3i);
  plain_bfly_omega(x, 2 * l8, d, cs);
  plain_bfly(x, 2 * (l8 + 1), d, cs, d1i, d1r, -d3i, -d3r);
}

}  // namespace

void cfft_stage_plain(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  stage_plain(s, a, 1.0);
}

void cfft_stage_plain_conj(int s, double* a) {
  assert(s >= 32 && (s & (s - 1)) == 0);
  stage_plain(s, a, -1.0);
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
  // Sequences u^k (u), omega u^k (v), u^3k (u3), omega^3 u^3k (v3); E and D as
  // in the plain stage.
  double eur = 1, eui = 0, evr = kSqrtHalf, evi = kSqrtHalf;
  double eu3r = 1, eu3i = 0, ev3r = -kSqrtHalf, ev3i = kSqrtHalf;
  double dur = c1, dui = s1, du3r, du3i;
  triple_angle(dur, dui, &du3r, &du3i);
  double dvr = (dur - dui) * kSqrtHalf, dvi = (dur + dui) * kSqrtHalf;
  double dv3r = -(du3r + du3i) * kSqrtHalf, dv3i = (du3r - du3i) * kSqrtHalf;
  int kb = 0;
  for (;;) {
    const int kend = kb + 64 < l8 - 2 ? kb + 64 : l8 - 2;
    for (int k = kb + 1; k < kend; k += 2) {
      eur = eur - sig1 * dui;
      eui = eui + sig1 * dur;
      evr = evr - sig1 * dvi;
      evi = evi + sig1 * dvr;
      eu3r = eu3r - sig3 * du3i;
      eu3i = eu3i + sig3 * du3r;
      ev3r = ev3r - sig3 * dv3i;
      ev3i = ev3i + sig3 * dv3r;
      shifted_bfly(x, 2 * k, d, dur, dui, dvr, dvi, du3r, du3i, dv3r, dv3i);
      shifted_bfly(x, 2 * k + 2, d, eur, eui, evr, evi, eu3r, eu3i, ev3r, ev3i);
      shifted_bfly(x, 2 * (q - k), d, dvi, dvr, dui, dur, -dv3i, -dv3r, -du3i, -du3r);
      shifted_bfly(x, 2 * (q - k - 1), d, evi, evr, eui, eur, -ev3i, -ev3r, -eu3i, -eu3r);
      dur = dur - sig1 * eui;
      dui = dui + sig1 * eur;
      dvr = dvr - sig1 * evi;
      dvi = dvi + sig1 * evr;
      du3r = du3r - sig3 * eu3i;
      du3i = du3i + sig3 * eu3r;
      dv3r = dv3r - sig3 * ev3i;
      dv3i = dv3i + sig3 * ev3r;
    }
    if (kend == l8 - 2) break;
    kb = kend;
    const double g = 2 * kb;
    const double ck = std::cos(e * g), sk = std::sin(e * g);
    eur = ck;
    eui = sk;
    triple_angle(eur, eui, &eu3r, &eu3i);
    evr = (eur - eui) * kSqrtHalf;
    evi = (eur + eui) * kSqrtHalf;
    ev3r = -(eu3r + eu3i) * kSqrtHalf;
    ev3i = (eu3r - eu3i) * kSqrtHalf;
    dur = c1 * ck - s1 * sk;
    dui = c1 * sk + s1 * ck;
    triple_angle(dur, dui, &du3r, &du3i);
    dvr = (dur - dui) * kSqrtHalf;
    dvi = (dur + dui) * kSqrtHalf;
    dv3r = -(du3r + du3i) * kSqrtHalf;
    dv3i = (du3r - du3i) * kSqrtHalf;
  }
  shifted_bfly(x, 2 * (l8 - 1), d, dur, dui, dvr, dvi, du3r, du3i, dv3r, dv3i);
  // Index L8: u^L8 = e^{i pi/8}, omega u^L8 = u^3L8 = e^{3i pi/8}, omega^3 u^3L8 = e^{9i pi/8}.
  shifted_bfly(x, 2 * l8, d, kCos8, kSin8, kSin8, kCos8, kSin8, kCos8, -kCos8, -kSin8);
  shifted_bfly(x, 2 * (l8 + 1), d, dvi, dvr, dui, dur, -dv3i, -dv3r, -du3i, -du3r);
}
