// Fixed-size transforms: 16, 8, 4 and 2 complex points, straight-line code.
//
// The 16- and 8-point kernels are one split-radix step written out (the same
// butterflies as the split stages, with literal factors) followed by 4- or
// 2-point transforms of the quarters:
//
//   plain block:    quarters owe plain, shifted, plain, plain;
//   shifted block:  quarters owe plain, shifted, plain, shifted;
//
// each quarter written in bit-reversed order, so the block ends in bit-reversed
// order.  Every kernel reads its whole block into locals first and stores each
// result once.  Factors, with u = e^{i pi/16}:
//   w^k, k=1..3 (M=16):  e^{i pi/8}, e^{i pi/4}, e^{3i pi/8};
//   u^k, omega u^k, u^3k, omega^3 u^3k for k = 1..3: angles
//     (1, 5, 3, 15), (2, 6, 6, 18), (3, 7, 9, 21) times pi/16.

#include "fft/fft.h"

namespace {

constexpr double kR = 0.7071067811865476;     // sqrt(1/2)
constexpr double kC8 = 0.9238795325112867;    // cos(pi/8)
constexpr double kS8 = 0.3826834323650898;    // sin(pi/8)
constexpr double kC16 = 0.9807852804032304;   // cos(pi/16)
constexpr double kS16 = 0.19509032201612828;  // sin(pi/16)
constexpr double kC316 = 0.8314696123025452;  // cos(3 pi/16)
constexpr double kS316 = 0.5555702330196022;  // sin(3 pi/16)

// (r, i) = (ar + i ai)(wr + i wi)
inline void cmul(double ar, double ai, double wr, double wi, double* r, double* i) {
  *r = ar * wr - ai * wi;
  *i = ar * wi + ai * wr;
}

// o[0..7] = plain 4-point transform of y0..y3, bit-reversed: P0, P2, P1, P3.
inline void plain4(double* o, double y0r, double y0i, double y1r, double y1i, double y2r,
                   double y2i, double y3r, double y3i) {
  double a0r = y0r + y2r, a0i = y0i + y2i;
  double a1r = y0r - y2r, a1i = y0i - y2i;
  double a2r = y1r + y3r, a2i = y1i + y3i;
  double a3r = y1r - y3r, a3i = y1i - y3i;
  o[0] = a0r + a2r;
  o[1] = a0i + a2i;
  o[2] = a0r - a2r;
  o[3] = a0i - a2i;
  o[4] = a1r - a3i;  // a1 + i a3
  o[5] = a1i + a3r;
  o[6] = a1r + a3i;  // a1 - i a3
  o[7] = a1i - a3r;
}

// o[0..7] = shifted 4-point transform of y0..y3, bit-reversed: S0, S2, S1, S3.
// S0, S2 = (y0 + i y2) +- omega (y1 + i y3);  S1, S3 = (y0 - i y2) +- omega^3 (y1 - i y3).
inline void shifted4(double* o, double y0r, double y0i, double y1r, double y1i, double y2r,
                     double y2i, double y3r, double y3i) {
  double b0r = y0r - y2i, b0i = y0i + y2r;
  double b1r = y0r + y2i, b1i = y0i - y2r;
  double b2r = y1r - y3i, b2i = y1i + y3r;
  double b3r = y1r + y3i, b3i = y1i - y3r;
  double rr = (b2r - b2i) * kR, ri = (b2r + b2i) * kR;
  double tr = -(b3r + b3i) * kR, ti = (b3r - b3i) * kR;
  o[0] = b0r + rr;
  o[1] = b0i + ri;
  o[2] = b0r - rr;
  o[3] = b0i - ri;
  o[4] = b1r + tr;
  o[5] = b1i + ti;
  o[6] = b1r - tr;
  o[7] = b1i - ti;
}

// o[0..3] = (y0 + y1, y0 - y1).
inline void plain2(double* o, double y0r, double y0i, double y1r, double y1i) {
  o[0] = y0r + y1r;
  o[1] = y0i + y1i;
  o[2] = y0r - y1r;
  o[3] = y0i - y1i;
}

// o[0..3] = (y0 + i y1, y0 - i y1).
inline void shifted2(double* o, double y0r, double y0i, double y1r, double y1i) {
  o[0] = y0r - y1i;
  o[1] = y0i + y1r;
  o[2] = y0r + y1i;
  o[3] = y0i - y1r;
}

// Plain split step on z0..z3:
// (y0, y1, y2, y3) = (a0 + a2, a0 - a2, a1 + i a3, a1 - i a3), factors left to the caller.
inline void plain_split(double z0r, double z0i, double z1r, double z1i, double z2r, double z2i,
                        double z3r, double z3i, double* y) {
  double a0r = z0r + z2r, a0i = z0i + z2i;
  double a1r = z0r - z2r, a1i = z0i - z2i;
  double a2r = z1r + z3r, a2i = z1i + z3i;
  double a3r = z1r - z3r, a3i = z1i - z3i;
  y[0] = a0r + a2r;
  y[1] = a0i + a2i;
  y[2] = a0r - a2r;
  y[3] = a0i - a2i;
  y[4] = a1r - a3i;
  y[5] = a1i + a3r;
  y[6] = a1r + a3i;
  y[7] = a1i - a3r;
}

// Shifted split step on z0..z3 with factors U, V, U3, V3:
// y = (b0 U + b2 V, b0 U - b2 V, b1 U3 + b3 V3, b1 U3 - b3 V3), b0,b1 = z0 +- i z2, b2,b3 = z1 +- i z3.
inline void shifted_split(double z0r, double z0i, double z1r, double z1i, double z2r, double z2i,
                          double z3r, double z3i, double ur, double ui, double vr, double vi,
                          double u3r, double u3i, double v3r, double v3i, double* y) {
  double b0r = z0r - z2i, b0i = z0i + z2r;
  double b1r = z0r + z2i, b1i = z0i - z2r;
  double b2r = z1r - z3i, b2i = z1i + z3r;
  double b3r = z1r + z3i, b3i = z1i - z3r;
  double pr, pi, rr, ri, sr, si, tr, ti;
  cmul(b0r, b0i, ur, ui, &pr, &pi);
  cmul(b2r, b2i, vr, vi, &rr, &ri);
  cmul(b1r, b1i, u3r, u3i, &sr, &si);
  cmul(b3r, b3i, v3r, v3i, &tr, &ti);
  y[0] = pr + rr;
  y[1] = pi + ri;
  y[2] = pr - rr;
  y[3] = pi - ri;
  y[4] = sr + tr;
  y[5] = si + ti;
  y[6] = sr - tr;
  y[7] = si - ti;
}

// Shifted split step with factors 1, omega, 1, omega^3.
inline void shifted_split_one(double z0r, double z0i, double z1r, double z1i, double z2r,
                              double z2i, double z3r, double z3i, double* y) {
  double b0r = z0r - z2i, b0i = z0i + z2r;
  double b1r = z0r + z2i, b1i = z0i - z2r;
  double b2r = z1r - z3i, b2i = z1i + z3r;
  double b3r = z1r + z3i, b3i = z1i - z3r;
  double rr = (b2r - b2i) * kR, ri = (b2r + b2i) * kR;
  double tr = -(b3r + b3i) * kR, ti = (b3r - b3i) * kR;
  y[0] = b0r + rr;
  y[1] = b0i + ri;
  y[2] = b0r - rr;
  y[3] = b0i - ri;
  y[4] = b1r + tr;
  y[5] = b1i + ti;
  y[6] = b1r - tr;
  y[7] = b1i - ti;
}

}  // namespace

// ---- 16 points ----

void cfft_kernel16_plain(double* a) {
  const double* x = a;  // every read below comes before the first store
  // y0..y3 of index k: the four quarters' inputs at k.
  double y0[8], y1[8], y2[8], y3[8];
  plain_split(x[0], x[1], x[8], x[9], x[16], x[17], x[24], x[25], y0);
  plain_split(x[2], x[3], x[10], x[11], x[18], x[19], x[26], x[27], y1);
  plain_split(x[4], x[5], x[12], x[13], x[20], x[21], x[28], x[29], y2);
  plain_split(x[6], x[7], x[14], x[15], x[22], x[23], x[30], x[31], y3);
  double q2[8], q3[8];  // quarters 2, 3 after their factors w^k, w^3k
  q2[0] = y0[4];
  q2[1] = y0[5];
  cmul(y1[4], y1[5], kC8, kS8, &q2[2], &q2[3]);
  q2[4] = (y2[4] - y2[5]) * kR;
  q2[5] = (y2[4] + y2[5]) * kR;
  cmul(y3[4], y3[5], kS8, kC8, &q2[6], &q2[7]);
  q3[0] = y0[6];
  q3[1] = y0[7];
  cmul(y1[6], y1[7], kS8, kC8, &q3[2], &q3[3]);
  q3[4] = -(y2[6] + y2[7]) * kR;
  q3[5] = (y2[6] - y2[7]) * kR;
  cmul(y3[6], y3[7], -kC8, -kS8, &q3[6], &q3[7]);
  plain4(a, y0[0], y0[1], y1[0], y1[1], y2[0], y2[1], y3[0], y3[1]);
  shifted4(a + 8, y0[2], y0[3], y1[2], y1[3], y2[2], y2[3], y3[2], y3[3]);
  plain4(a + 16, q2[0], q2[1], q2[2], q2[3], q2[4], q2[5], q2[6], q2[7]);
  plain4(a + 24, q3[0], q3[1], q3[2], q3[3], q3[4], q3[5], q3[6], q3[7]);
}

void cfft_kernel16_shifted(double* a) {
  const double* x = a;  // every read below comes before the first store
  double y0[8], y1[8], y2[8], y3[8];
  shifted_split_one(x[0], x[1], x[8], x[9], x[16], x[17], x[24], x[25], y0);
  shifted_split(x[2], x[3], x[10], x[11], x[18], x[19], x[26], x[27],  //
                kC16, kS16, kS316, kC316, kC316, kS316, -kC16, kS16, y1);
  shifted_split(x[4], x[5], x[12], x[13], x[20], x[21], x[28], x[29],  //
                kC8, kS8, kS8, kC8, kS8, kC8, -kC8, -kS8, y2);
  shifted_split(x[6], x[7], x[14], x[15], x[22], x[23], x[30], x[31],  //
                kC316, kS316, kS16, kC16, -kS16, kC16, -kS316, -kC316, y3);
  plain4(a, y0[0], y0[1], y1[0], y1[1], y2[0], y2[1], y3[0], y3[1]);
  shifted4(a + 8, y0[2], y0[3], y1[2], y1[3], y2[2], y2[3], y3[2], y3[3]);
  plain4(a + 16, y0[4], y0[5], y1[4], y1[5], y2[4], y2[5], y3[4], y3[5]);
  shifted4(a + 24, y0[6], y0[7], y1[6], y1[7], y2[6], y2[7], y3[6], y3[7]);
}

// ---- 8 points ----

void cfft_kernel8_plain(double* a) {
  const double* x = a;
  double y0[8], y1[8];
  plain_split(x[0], x[1], x[4], x[5], x[8], x[9], x[12], x[13], y0);
  plain_split(x[2], x[3], x[6], x[7], x[10], x[11], x[14], x[15], y1);
  // index 1 of quarters 2, 3: factors omega and omega^3
  double w2r = (y1[4] - y1[5]) * kR, w2i = (y1[4] + y1[5]) * kR;
  double w3r = -(y1[6] + y1[7]) * kR, w3i = (y1[6] - y1[7]) * kR;
  plain2(a, y0[0], y0[1], y1[0], y1[1]);
  shifted2(a + 4, y0[2], y0[3], y1[2], y1[3]);
  plain2(a + 8, y0[4], y0[5], w2r, w2i);
  plain2(a + 12, y0[6], y0[7], w3r, w3i);
}

void cfft_kernel8_shifted(double* a) {
  const double* x = a;
  double y0[8], y1[8];
  shifted_split_one(x[0], x[1], x[4], x[5], x[8], x[9], x[12], x[13], y0);
  shifted_split(x[2], x[3], x[6], x[7], x[10], x[11], x[14], x[15],  //
                kC8, kS8, kS8, kC8, kS8, kC8, -kC8, -kS8, y1);
  plain2(a, y0[0], y0[1], y1[0], y1[1]);
  shifted2(a + 4, y0[2], y0[3], y1[2], y1[3]);
  plain2(a + 8, y0[4], y0[5], y1[4], y1[5]);
  shifted2(a + 12, y0[6], y0[7], y1[6], y1[7]);
}

// ---- 4 and 2 points, natural order ----

void cfft_dft4_forward(double* a) {
  double a0r = a[0] + a[4], a0i = a[1] + a[5];
  double a1r = a[0] - a[4], a1i = a[1] - a[5];
  double a2r = a[2] + a[6], a2i = a[3] + a[7];
  double a3r = a[2] - a[6], a3i = a[3] - a[7];
  a[0] = a0r + a2r;
  a[1] = a0i + a2i;
  a[2] = a1r - a3i;  // a1 + i a3
  a[3] = a1i + a3r;
  a[4] = a0r - a2r;
  a[5] = a0i - a2i;
  a[6] = a1r + a3i;  // a1 - i a3
  a[7] = a1i - a3r;
}

void cfft_dft4_backward(double* a) {
  double a0r = a[0] + a[4], a0i = a[1] + a[5];
  double a1r = a[0] - a[4], a1i = a[1] - a[5];
  double a2r = a[2] + a[6], a2i = a[3] + a[7];
  double a3r = a[2] - a[6], a3i = a[3] - a[7];
  a[0] = a0r + a2r;
  a[1] = a0i + a2i;
  a[2] = a1r + a3i;  // a1 - i a3
  a[3] = a1i - a3r;
  a[4] = a0r - a2r;
  a[5] = a0i - a2i;
  a[6] = a1r - a3i;  // a1 + i a3
  a[7] = a1i + a3r;
}

void cfft_dft2(double* a) {
  double r = a[0] - a[2], i = a[1] - a[3];
  a[0] += a[2];
  a[1] += a[3];
  a[2] = r;
  a[3] = i;
}
