// SPDX-License-Identifier: MIT
// The 16- and 8-point kernels, written once.  Private to fft/: fft/kernels.cpp
// builds them for the portable path, one block at a time and one complex value
// per register; fft/cfft_avx2.cpp builds them for AVX2, there also two blocks
// at a time with a block in each half of a 256-bit register, its products by
// the literal factors fused (fft/complex4.h), so the results agree to
// rounding.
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
//
// Every body takes two blocks a and b: with V = C2 it transforms a alone (b is
// not touched), with V = C4 both, value k of a and of b in one register.
#pragma once

#include "fft/butterfly.h"
#include "fft/complex2.h"

// Value at double offset off of the blocks: a's (V = C2), or a's and b's (V = C4).
template <class V>
__attribute__((always_inline)) static inline V kload(const double* a, const double* b, int off) {
  if constexpr (sizeof(V) == sizeof(C2)) {
    (void)b;
    return cx_load_as<V>(a + off);
  } else {
    return cx_load_two<V>(a + off, b + off);
  }
}
template <class V>
__attribute__((always_inline)) static inline void kstore(double* a, double* b, int off, V v) {
  if constexpr (sizeof(V) == sizeof(C2)) {
    (void)b;
    cx_store(a + off, v);
  } else {
    cx_store_two<V>(a + off, b + off, v);
  }
}

// Factor (wr, wi) for cx_mul, the same in every value of V.
template <class V>
static inline CxFactor<V> lit(double wr, double wi) {
  if constexpr (sizeof(V) == sizeof(C2))
    return cx_factor(C2{wr, wi});
  else
    return cx_factor(cx_pack_as<V>(C2{wr, wi}, C2{wr, wi}));
}

// o[0..7] = plain 4-point transform of y0..y3, bit-reversed: P0, P2, P1, P3.
template <class V>
static inline void plain4(double* a, double* b, int o, V y0, V y1, V y2, V y3) {
  V y[4];
  plain_bfly(y0, y1, y2, y3, y);
  for (int t = 0; t < 4; ++t) kstore(a, b, o + 2 * t, y[t]);
}

// o[0..7] = shifted 4-point transform of y0..y3, bit-reversed: S0, S2, S1, S3.
// S0, S2 = (y0 + i y2) +- omega (y1 + i y3);  S1, S3 = (y0 - i y2) +- omega^3 (y1 - i y3).
template <class V>
static inline void shifted4(double* a, double* b, int o, V y0, V y1, V y2, V y3) {
  V y[4];
  shifted_bfly_one(y0, y1, y2, y3, y);
  for (int t = 0; t < 4; ++t) kstore(a, b, o + 2 * t, y[t]);
}

// o[0..3] = (y0 + y1, y0 - y1).
template <class V>
static inline void plain2(double* a, double* b, int o, V y0, V y1) {
  kstore(a, b, o, y0 + y1);
  kstore(a, b, o + 2, y0 - y1);
}

// o[0..3] = (y0 + i y1, y0 - i y1).
template <class V>
static inline void shifted2(double* a, double* b, int o, V y0, V y1) {
  kstore(a, b, o, cx_add_i(y0, y1));
  kstore(a, b, o + 2, cx_sub_i(y0, y1));
}

// ---- 16 points ----

// y<k>[t]: output t of the split step at index k, i.e. quarter t's input k.
template <class V = C2>
static inline void kernel16_plain_body(double* a, double* b = nullptr) {
  V x[16];
  for (int k = 0; k < 16; ++k) x[k] = kload<V>(a, b, 2 * k);
  V y0[4], y1[4], y2[4], y3[4];
  plain_bfly(x[0], x[4], x[8], x[12], y0);
  plain_bfly(x[1], x[5], x[9], x[13], y1);
  plain_bfly(x[2], x[6], x[10], x[14], y2);
  plain_bfly(x[3], x[7], x[11], x[15], y3);
  // quarter 2 times w^k, quarter 3 times w^3k, w = e^{i pi/8}
  plain4(a, b, 0, y0[0], y1[0], y2[0], y3[0]);
  shifted4(a, b, 8, y0[1], y1[1], y2[1], y3[1]);
  plain4(a, b, 16, y0[2], cx_mul(y1[2], lit<V>(kCos8, kSin8)), cx_mul_omega(y2[2]),
         cx_mul(y3[2], lit<V>(kSin8, kCos8)));
  plain4(a, b, 24, y0[3], cx_mul(y1[3], lit<V>(kSin8, kCos8)), cx_mul_omega3(y2[3]),
         cx_mul(y3[3], lit<V>(-kCos8, -kSin8)));
}

template <class V = C2>
static inline void kernel16_shifted_body(double* a, double* b = nullptr) {
  V x[16];
  for (int k = 0; k < 16; ++k) x[k] = kload<V>(a, b, 2 * k);
  V y0[4], y1[4], y2[4], y3[4];
  shifted_bfly_one(x[0], x[4], x[8], x[12], y0);
  shifted_bfly(x[1], x[5], x[9], x[13], lit<V>(kCos16, kSin16), lit<V>(kSin3_16, kCos3_16),
               lit<V>(kCos3_16, kSin3_16), lit<V>(-kCos16, kSin16), y1);
  shifted_bfly(x[2], x[6], x[10], x[14], lit<V>(kCos8, kSin8), lit<V>(kSin8, kCos8), lit<V>(kSin8, kCos8),
               lit<V>(-kCos8, -kSin8), y2);
  shifted_bfly(x[3], x[7], x[11], x[15], lit<V>(kCos3_16, kSin3_16), lit<V>(kSin16, kCos16),
               lit<V>(-kSin16, kCos16), lit<V>(-kSin3_16, -kCos3_16), y3);
  plain4(a, b, 0, y0[0], y1[0], y2[0], y3[0]);
  shifted4(a, b, 8, y0[1], y1[1], y2[1], y3[1]);
  plain4(a, b, 16, y0[2], y1[2], y2[2], y3[2]);
  shifted4(a, b, 24, y0[3], y1[3], y2[3], y3[3]);
}

// ---- 8 points ----

template <class V = C2>
static inline void kernel8_plain_body(double* a, double* b = nullptr) {
  V x[8];
  for (int k = 0; k < 8; ++k) x[k] = kload<V>(a, b, 2 * k);
  V y0[4], y1[4];
  plain_bfly(x[0], x[2], x[4], x[6], y0);
  plain_bfly(x[1], x[3], x[5], x[7], y1);
  plain2(a, b, 0, y0[0], y1[0]);
  shifted2(a, b, 4, y0[1], y1[1]);
  plain2(a, b, 8, y0[2], cx_mul_omega(y1[2]));    // index 1 of quarter 2: w = omega
  plain2(a, b, 12, y0[3], cx_mul_omega3(y1[3]));  // index 1 of quarter 3: w^3 = omega^3
}

template <class V = C2>
static inline void kernel8_shifted_body(double* a, double* b = nullptr) {
  V x[8];
  for (int k = 0; k < 8; ++k) x[k] = kload<V>(a, b, 2 * k);
  V y0[4], y1[4];
  shifted_bfly_one(x[0], x[2], x[4], x[6], y0);
  shifted_bfly(x[1], x[3], x[5], x[7], lit<V>(kCos8, kSin8), lit<V>(kSin8, kCos8), lit<V>(kSin8, kCos8),
               lit<V>(-kCos8, -kSin8), y1);
  plain2(a, b, 0, y0[0], y1[0]);
  shifted2(a, b, 4, y0[1], y1[1]);
  plain2(a, b, 8, y0[2], y1[2]);
  shifted2(a, b, 12, y0[3], y1[3]);
}
