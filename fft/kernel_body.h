// SPDX-License-Identifier: MIT
// The 16- and 8-point kernels, one complex value per register.  Private to
// fft/: fft/kernels.cpp builds them for the portable path; the avx2 tier's
// kernels (fft/kernel_wide_body.h) do the same operations two values to a
// register, their products by the literal factors fused, so the results
// agree to rounding.
//
// They are one split-radix step written out (the same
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
#pragma once

#include "fft/butterfly.h"
#include "fft/complex2.h"

// Factor (wr, wi) for cx_mul.
static inline CxFactor<C2> lit(double wr, double wi) { return cx_factor(C2{wr, wi}); }

// o[0..7] = plain 4-point transform of y0..y3, bit-reversed: P0, P2, P1, P3.
static inline void plain4(double* o, C2 y0, C2 y1, C2 y2, C2 y3) {
  C2 y[4];
  plain_bfly(y0, y1, y2, y3, y);
  for (int t = 0; t < 4; ++t) cx_store(o + 2 * t, y[t]);
}

// o[0..7] = shifted 4-point transform of y0..y3, bit-reversed: S0, S2, S1, S3.
// S0, S2 = (y0 + i y2) +- omega (y1 + i y3);  S1, S3 = (y0 - i y2) +- omega^3 (y1 - i y3).
static inline void shifted4(double* o, C2 y0, C2 y1, C2 y2, C2 y3) {
  C2 y[4];
  shifted_bfly_one(y0, y1, y2, y3, y);
  for (int t = 0; t < 4; ++t) cx_store(o + 2 * t, y[t]);
}

// o[0..3] = (y0 + y1, y0 - y1).
static inline void plain2(double* o, C2 y0, C2 y1) {
  cx_store(o, y0 + y1);
  cx_store(o + 2, y0 - y1);
}

// o[0..3] = (y0 + i y1, y0 - i y1).
static inline void shifted2(double* o, C2 y0, C2 y1) {
  cx_store(o, cx_add_i(y0, y1));
  cx_store(o + 2, cx_sub_i(y0, y1));
}

// ---- 16 points ----

// y<k>[t]: output t of the split step at index k, i.e. quarter t's input k.
static inline void kernel16_plain_body(double* a) {
  C2 x0 = cx_load(a), x1 = cx_load(a + 2), x2 = cx_load(a + 4), x3 = cx_load(a + 6);
  C2 x4 = cx_load(a + 8), x5 = cx_load(a + 10), x6 = cx_load(a + 12), x7 = cx_load(a + 14);
  C2 x8 = cx_load(a + 16), x9 = cx_load(a + 18), x10 = cx_load(a + 20), x11 = cx_load(a + 22);
  C2 x12 = cx_load(a + 24), x13 = cx_load(a + 26), x14 = cx_load(a + 28), x15 = cx_load(a + 30);
  C2 y0[4], y1[4], y2[4], y3[4];
  plain_bfly(x0, x4, x8, x12, y0);
  plain_bfly(x1, x5, x9, x13, y1);
  plain_bfly(x2, x6, x10, x14, y2);
  plain_bfly(x3, x7, x11, x15, y3);
  // quarter 2 times w^k, quarter 3 times w^3k, w = e^{i pi/8}
  plain4(a, y0[0], y1[0], y2[0], y3[0]);
  shifted4(a + 8, y0[1], y1[1], y2[1], y3[1]);
  plain4(a + 16, y0[2], cx_mul(y1[2], lit(kCos8, kSin8)), cx_mul_omega(y2[2]),
         cx_mul(y3[2], lit(kSin8, kCos8)));
  plain4(a + 24, y0[3], cx_mul(y1[3], lit(kSin8, kCos8)), cx_mul_omega3(y2[3]),
         cx_mul(y3[3], lit(-kCos8, -kSin8)));
}

static inline void kernel16_shifted_body(double* a) {
  C2 x0 = cx_load(a), x1 = cx_load(a + 2), x2 = cx_load(a + 4), x3 = cx_load(a + 6);
  C2 x4 = cx_load(a + 8), x5 = cx_load(a + 10), x6 = cx_load(a + 12), x7 = cx_load(a + 14);
  C2 x8 = cx_load(a + 16), x9 = cx_load(a + 18), x10 = cx_load(a + 20), x11 = cx_load(a + 22);
  C2 x12 = cx_load(a + 24), x13 = cx_load(a + 26), x14 = cx_load(a + 28), x15 = cx_load(a + 30);
  C2 y0[4], y1[4], y2[4], y3[4];
  shifted_bfly_one(x0, x4, x8, x12, y0);
  shifted_bfly(x1, x5, x9, x13, lit(kCos16, kSin16), lit(kSin3_16, kCos3_16), lit(kCos3_16, kSin3_16),
               lit(-kCos16, kSin16), y1);
  shifted_bfly(x2, x6, x10, x14, lit(kCos8, kSin8), lit(kSin8, kCos8), lit(kSin8, kCos8), lit(-kCos8, -kSin8),
               y2);
  shifted_bfly(x3, x7, x11, x15, lit(kCos3_16, kSin3_16), lit(kSin16, kCos16), lit(-kSin16, kCos16),
               lit(-kSin3_16, -kCos3_16), y3);
  plain4(a, y0[0], y1[0], y2[0], y3[0]);
  shifted4(a + 8, y0[1], y1[1], y2[1], y3[1]);
  plain4(a + 16, y0[2], y1[2], y2[2], y3[2]);
  shifted4(a + 24, y0[3], y1[3], y2[3], y3[3]);
}

// ---- 8 points ----

static inline void kernel8_plain_body(double* a) {
  C2 x0 = cx_load(a), x1 = cx_load(a + 2), x2 = cx_load(a + 4), x3 = cx_load(a + 6);
  C2 x4 = cx_load(a + 8), x5 = cx_load(a + 10), x6 = cx_load(a + 12), x7 = cx_load(a + 14);
  C2 y0[4], y1[4];
  plain_bfly(x0, x2, x4, x6, y0);
  plain_bfly(x1, x3, x5, x7, y1);
  plain2(a, y0[0], y1[0]);
  shifted2(a + 4, y0[1], y1[1]);
  plain2(a + 8, y0[2], cx_mul_omega(y1[2]));    // index 1 of quarter 2: w = omega
  plain2(a + 12, y0[3], cx_mul_omega3(y1[3]));  // index 1 of quarter 3: w^3 = omega^3
}

static inline void kernel8_shifted_body(double* a) {
  C2 x0 = cx_load(a), x1 = cx_load(a + 2), x2 = cx_load(a + 4), x3 = cx_load(a + 6);
  C2 x4 = cx_load(a + 8), x5 = cx_load(a + 10), x6 = cx_load(a + 12), x7 = cx_load(a + 14);
  C2 y0[4], y1[4];
  shifted_bfly_one(x0, x2, x4, x6, y0);
  shifted_bfly(x1, x3, x5, x7, lit(kCos8, kSin8), lit(kSin8, kCos8), lit(kSin8, kCos8), lit(-kCos8, -kSin8),
               y1);
  plain2(a, y0[0], y1[0]);
  shifted2(a + 4, y0[1], y1[1]);
  plain2(a + 8, y0[2], y1[2]);
  shifted2(a + 12, y0[3], y1[3]);
}
