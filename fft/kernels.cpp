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

#include "fft/complex2.h"

namespace {

constexpr double kR = 0.7071067811865476;     // sqrt(1/2)
constexpr double kC8 = 0.9238795325112867;    // cos(pi/8)
constexpr double kS8 = 0.3826834323650898;    // sin(pi/8)
constexpr double kC16 = 0.9807852804032304;   // cos(pi/16)
constexpr double kS16 = 0.19509032201612828;  // sin(pi/16)
constexpr double kC316 = 0.8314696123025452;  // cos(3 pi/16)
constexpr double kS316 = 0.5555702330196022;  // sin(3 pi/16)

// omega v = (v + i v) sqrt(1/2);  omega^3 v = (i v - v) sqrt(1/2).
inline C2 mul_omega(C2 v) { return (v + c2_mul_i(v)) * kR; }
inline C2 mul_omega3(C2 v) { return (c2_mul_i(v) - v) * kR; }

// o[0..7] = plain 4-point transform of y0..y3, bit-reversed: P0, P2, P1, P3.
inline void plain4(double* o, C2 y0, C2 y1, C2 y2, C2 y3) {
  C2 a0 = y0 + y2, a1 = y0 - y2, a2 = y1 + y3, a3 = c2_mul_i(y1 - y3);
  c2_store(o, a0 + a2);
  c2_store(o + 2, a0 - a2);
  c2_store(o + 4, a1 + a3);
  c2_store(o + 6, a1 - a3);
}

// o[0..7] = shifted 4-point transform of y0..y3, bit-reversed: S0, S2, S1, S3.
// S0, S2 = (y0 + i y2) +- omega (y1 + i y3);  S1, S3 = (y0 - i y2) +- omega^3 (y1 - i y3).
inline void shifted4(double* o, C2 y0, C2 y1, C2 y2, C2 y3) {
  C2 iy2 = c2_mul_i(y2), iy3 = c2_mul_i(y3);
  C2 b0 = y0 + iy2, b1 = y0 - iy2;
  C2 r = mul_omega(y1 + iy3), t = mul_omega3(y1 - iy3);
  c2_store(o, b0 + r);
  c2_store(o + 2, b0 - r);
  c2_store(o + 4, b1 + t);
  c2_store(o + 6, b1 - t);
}

// o[0..3] = (y0 + y1, y0 - y1).
inline void plain2(double* o, C2 y0, C2 y1) {
  c2_store(o, y0 + y1);
  c2_store(o + 2, y0 - y1);
}

// o[0..3] = (y0 + i y1, y0 - i y1).
inline void shifted2(double* o, C2 y0, C2 y1) {
  C2 iy1 = c2_mul_i(y1);
  c2_store(o, y0 + iy1);
  c2_store(o + 2, y0 - iy1);
}

// Plain split step on z0..z3 = x[k + {0,1,2,3} M/4], factors left to the caller:
// y = (a0 + a2, a0 - a2, a1 + i a3, a1 - i a3).
inline void plain_split(C2 z0, C2 z1, C2 z2, C2 z3, C2* y) {
  C2 a0 = z0 + z2, a1 = z0 - z2, a2 = z1 + z3, a3 = c2_mul_i(z1 - z3);
  y[0] = a0 + a2;
  y[1] = a0 - a2;
  y[2] = a1 + a3;
  y[3] = a1 - a3;
}

// Shifted split step with factors U, V, U3, V3:
// y = (b0 U + b2 V, b0 U - b2 V, b1 U3 + b3 V3, b1 U3 - b3 V3), b0,b1 = z0 +- i z2, b2,b3 = z1 +- i z3.
inline void shifted_split(C2 z0, C2 z1, C2 z2, C2 z3, double ur, double ui, double vr, double vi,
                          double u3r, double u3i, double v3r, double v3i, C2* y) {
  C2 iz2 = c2_mul_i(z2), iz3 = c2_mul_i(z3);
  C2 p = c2_mul(z0 + iz2, ur, ui), r = c2_mul(z1 + iz3, vr, vi);
  C2 s = c2_mul(z0 - iz2, u3r, u3i), t = c2_mul(z1 - iz3, v3r, v3i);
  y[0] = p + r;
  y[1] = p - r;
  y[2] = s + t;
  y[3] = s - t;
}

// Shifted split step with factors 1, omega, 1, omega^3.
inline void shifted_split_one(C2 z0, C2 z1, C2 z2, C2 z3, C2* y) {
  C2 iz2 = c2_mul_i(z2), iz3 = c2_mul_i(z3);
  C2 b0 = z0 + iz2, b1 = z0 - iz2;
  C2 r = mul_omega(z1 + iz3), t = mul_omega3(z1 - iz3);
  y[0] = b0 + r;
  y[1] = b0 - r;
  y[2] = b1 + t;
  y[3] = b1 - t;
}

}  // namespace

// ---- 16 points ----

// y<k>[t]: output t of the split step at index k, i.e. quarter t's input k.
void cfft_kernel16_plain(double* a) {
  C2 x0 = c2_load(a), x1 = c2_load(a + 2), x2 = c2_load(a + 4), x3 = c2_load(a + 6);
  C2 x4 = c2_load(a + 8), x5 = c2_load(a + 10), x6 = c2_load(a + 12), x7 = c2_load(a + 14);
  C2 x8 = c2_load(a + 16), x9 = c2_load(a + 18), x10 = c2_load(a + 20), x11 = c2_load(a + 22);
  C2 x12 = c2_load(a + 24), x13 = c2_load(a + 26), x14 = c2_load(a + 28), x15 = c2_load(a + 30);
  C2 y0[4], y1[4], y2[4], y3[4];
  plain_split(x0, x4, x8, x12, y0);
  plain_split(x1, x5, x9, x13, y1);
  plain_split(x2, x6, x10, x14, y2);
  plain_split(x3, x7, x11, x15, y3);
  // quarter 2 times w^k, quarter 3 times w^3k, w = e^{i pi/8}
  plain4(a, y0[0], y1[0], y2[0], y3[0]);
  shifted4(a + 8, y0[1], y1[1], y2[1], y3[1]);
  plain4(a + 16, y0[2], c2_mul(y1[2], kC8, kS8), mul_omega(y2[2]), c2_mul(y3[2], kS8, kC8));
  plain4(a + 24, y0[3], c2_mul(y1[3], kS8, kC8), mul_omega3(y2[3]), c2_mul(y3[3], -kC8, -kS8));
}

void cfft_kernel16_shifted(double* a) {
  C2 x0 = c2_load(a), x1 = c2_load(a + 2), x2 = c2_load(a + 4), x3 = c2_load(a + 6);
  C2 x4 = c2_load(a + 8), x5 = c2_load(a + 10), x6 = c2_load(a + 12), x7 = c2_load(a + 14);
  C2 x8 = c2_load(a + 16), x9 = c2_load(a + 18), x10 = c2_load(a + 20), x11 = c2_load(a + 22);
  C2 x12 = c2_load(a + 24), x13 = c2_load(a + 26), x14 = c2_load(a + 28), x15 = c2_load(a + 30);
  C2 y0[4], y1[4], y2[4], y3[4];
  shifted_split_one(x0, x4, x8, x12, y0);
  shifted_split(x1, x5, x9, x13, kC16, kS16, kS316, kC316, kC316, kS316, -kC16, kS16, y1);
  shifted_split(x2, x6, x10, x14, kC8, kS8, kS8, kC8, kS8, kC8, -kC8, -kS8, y2);
  shifted_split(x3, x7, x11, x15, kC316, kS316, kS16, kC16, -kS16, kC16, -kS316, -kC316, y3);
  plain4(a, y0[0], y1[0], y2[0], y3[0]);
  shifted4(a + 8, y0[1], y1[1], y2[1], y3[1]);
  plain4(a + 16, y0[2], y1[2], y2[2], y3[2]);
  shifted4(a + 24, y0[3], y1[3], y2[3], y3[3]);
}

// ---- 8 points ----

void cfft_kernel8_plain(double* a) {
  C2 x0 = c2_load(a), x1 = c2_load(a + 2), x2 = c2_load(a + 4), x3 = c2_load(a + 6);
  C2 x4 = c2_load(a + 8), x5 = c2_load(a + 10), x6 = c2_load(a + 12), x7 = c2_load(a + 14);
  C2 y0[4], y1[4];
  plain_split(x0, x2, x4, x6, y0);
  plain_split(x1, x3, x5, x7, y1);
  plain2(a, y0[0], y1[0]);
  shifted2(a + 4, y0[1], y1[1]);
  plain2(a + 8, y0[2], mul_omega(y1[2]));     // index 1 of quarter 2: w = omega
  plain2(a + 12, y0[3], mul_omega3(y1[3]));   // index 1 of quarter 3: w^3 = omega^3
}

void cfft_kernel8_shifted(double* a) {
  C2 x0 = c2_load(a), x1 = c2_load(a + 2), x2 = c2_load(a + 4), x3 = c2_load(a + 6);
  C2 x4 = c2_load(a + 8), x5 = c2_load(a + 10), x6 = c2_load(a + 12), x7 = c2_load(a + 14);
  C2 y0[4], y1[4];
  shifted_split_one(x0, x2, x4, x6, y0);
  shifted_split(x1, x3, x5, x7, kC8, kS8, kS8, kC8, kS8, kC8, -kC8, -kS8, y1);
  plain2(a, y0[0], y1[0]);
  shifted2(a + 4, y0[1], y1[1]);
  plain2(a + 8, y0[2], y1[2]);
  shifted2(a + 12, y0[3], y1[3]);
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
