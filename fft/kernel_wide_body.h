// SPDX-License-Identifier: MIT
// The 16- and 8-point kernels of the wide tiers on one block, two consecutive
// values to a 256-bit register.  Private to fft/ (fft/cfft_wide.h).  They do
// the operations of fft/kernel_body.h's kernels on every value, in the same
// order and with the same roundings, so their results are bit for bit those
// of fft/kernel_body.h built with the wide vocabulary (its complex products
// fused, fft/complex4.h), in fewer instructions.
//
// The split step pairs values a quarter apart, x[k] with x[k + M/4], ..., so
// with the registers X_j = (x[2j], x[2j+1]) it is two (16 points) or one (8
// points) butterflies of whole registers, the lanes being the indices k and
// k + 1; the factors of a register are those of its two indices.  Then each
// quarter's 4- or 2-point transform combines the two lanes of its registers:
// with A = (y0, y1), B = (y2, y3) of a quarter, the plain 4-point transform in
// bit-reversed order is
//   (P0, P2) = (s0 + s1, s0 - s1),  (P1, P3) = (d0 + i d1, d0 - i d1),
//   s = A + B = (y0 + y2, y1 + y3),  d = A - B = (y0 - y2, y1 - y3),
// each pair one fused multiply-add of the lanes spread out, by (1, -1) or
// (i, -i): exact but for the one rounding of the sum, as the sums of the
// one-value kernels.  A product by omega or omega^3 of the one-value kernels
// (fft/butterfly.h's cx_mul_omega: a sum, then a product) is kept as it is
// for the lane that has it.
#pragma once

#include "fft/complex4.h"  // the wide vocabulary, before the bodies

#include "fft/butterfly.h"

// ---- Lanes of one register ----

// (v0, v0) and (v1, v1): the low and the high value in both halves.
static inline C4 wk_low(C4 v) { return __builtin_shufflevector(v, v, 0, 1, 0, 1); }
static inline C4 wk_high(C4 v) { return __builtin_shufflevector(v, v, 2, 3, 2, 3); }
// (i-less swap of the high value) (v1.im, v1.re, v1.im, v1.re), for products by +-i.
static inline C4 wk_high_swapped(C4 v) { return __builtin_shufflevector(v, v, 3, 2, 3, 2); }

// (u + v, u - v) for v = (v, v) and u = (u, u).
static inline C4 wk_sum_diff(C4 u, C4 v) {
  return (C4)_mm256_fmadd_pd((__m256d)v, _mm256_setr_pd(1, 1, -1, -1), (__m256d)u);
}
// (u + i v, u - i v) from u = (u, u) and sv = (v.im, v.re, v.im, v.re).
static inline C4 wk_sum_diff_i(C4 u, C4 sv) {
  return (C4)_mm256_fmadd_pd((__m256d)sv, _mm256_setr_pd(-1, 1, 1, -1), (__m256d)u);
}

// The two factors w0 (low value) and w1 (high value) of a register.
static inline CxFactor<C4> wk_factor(C2 w0, C2 w1) { return cx_factor(cx_pack_as<C4>(w0, w1)); }

// The low value of y, the high value of z.
static inline C4 wk_blend(C4 y, C4 z) { return __builtin_shufflevector(y, z, 0, 1, 6, 7); }

// ---- Quarter transforms, stored at o in bit-reversed order ----

// Plain 4-point transform of y0..y3 with A = (y0, y1), B = (y2, y3): P0, P2, P1, P3.
static inline void wk_plain4(double* o, C4 a, C4 b) {
  const C4 s = a + b, d = a - b;
  cx_store(o, wk_sum_diff(wk_low(s), wk_high(s)));
  cx_store(o + 4, wk_sum_diff_i(wk_low(d), wk_high_swapped(d)));
}

// Shifted 4-point transform: with b0, b2 = y0 + i y2, y1 + i y3 and b1, b3 =
// y0 - i y2, y1 - i y3: S0, S2 = b0 +- omega b2, S1, S3 = b1 +- omega^3 b3.
static inline void wk_shifted4(double* o, C4 a, C4 b) {
  const C4 p = cx_add_i(a, b), m = cx_sub_i(a, b);  // (b0, b2), (b1, b3)
  cx_store(o, wk_sum_diff(wk_low(p), wk_high(cx_mul_omega(p))));
  cx_store(o + 4, wk_sum_diff(wk_low(m), wk_high(cx_mul_omega3(m))));
}

// ---- 16 points ----
//
// With four values a register (V = C8, the avx512 tier) the split step is one
// butterfly of whole registers X_j = (x[4j] ... x[4j+3]), the lanes being the
// indices 0 ... 3, each lane with the operations of the two-value kernel's
// lane (its products, its omega products kept as they are), and the quarter
// transforms take the halves of the results: the same doubles.

// The lanes of y with lane l (0 or 2) of z.
template <int l, class V>
static inline V wk8_lane_of(V y, V z) {
  if constexpr (l == 0)
    return __builtin_shufflevector(y, z, 8, 9, 2, 3, 4, 5, 6, 7);
  else
    return __builtin_shufflevector(y, z, 0, 1, 2, 3, 12, 13, 6, 7);
}
// The lower two values of a register of four.
template <class V>
static inline C4 wk8_lower(V v) {
  return __builtin_shufflevector(v, v, 0, 1, 2, 3);
}
// The factors of the four lanes of a register.
template <class V>
static inline CxFactor<V> wk8_factor(C2 w0, C2 w1, C2 w2, C2 w3) {
  return cx_factor(cx_pack4_as<V>(w0, w1, w2, w3));
}

template <class V>
static inline void kernel16_plain_wide4(double* a) {
  V x[4];
  for (int j = 0; j < 4; ++j) x[j] = cx_load_as<V>(a + 8 * j);
  V y[4];
  plain_bfly(x[0], x[1], x[2], x[3], y);
  const C2 one = {1, 0};
  const V q2 = wk8_lane_of<2>(cx_mul(y[2], wk8_factor<V>(one, C2{kCos8, kSin8}, one, C2{kSin8, kCos8})),
                              cx_mul_omega(y[2]));
  const V q3 = wk8_lane_of<2>(cx_mul(y[3], wk8_factor<V>(one, C2{kSin8, kCos8}, one, C2{-kCos8, -kSin8})),
                              cx_mul_omega3(y[3]));
  wk_plain4(a, wk8_lower(y[0]), cx_upper(y[0]));
  wk_shifted4(a + 8, wk8_lower(y[1]), cx_upper(y[1]));
  wk_plain4(a + 16, wk8_lower(q2), cx_upper(q2));
  wk_plain4(a + 24, wk8_lower(q3), cx_upper(q3));
}

template <class V>
static inline void kernel16_shifted_wide4(double* a) {
  V x[4];
  for (int j = 0; j < 4; ++j) x[j] = cx_load_as<V>(a + 8 * j);
  V b[4];
  shifted_sums(x[0], x[1], x[2], x[3], b);
  const C2 one = {1, 0};
  const V p = cx_mul(b[0], wk8_factor<V>(one, C2{kCos16, kSin16}, C2{kCos8, kSin8}, C2{kCos3_16, kSin3_16}));
  const V r = wk8_lane_of<0>(
      cx_mul(b[2], wk8_factor<V>(one, C2{kSin3_16, kCos3_16}, C2{kSin8, kCos8}, C2{kSin16, kCos16})),
      cx_mul_omega(b[2]));
  const V s = cx_mul(b[1], wk8_factor<V>(one, C2{kCos3_16, kSin3_16}, C2{kSin8, kCos8}, C2{-kSin16, kCos16}));
  const V t = wk8_lane_of<0>(
      cx_mul(b[3], wk8_factor<V>(one, C2{-kCos16, kSin16}, C2{-kCos8, -kSin8}, C2{-kSin3_16, -kCos3_16})),
      cx_mul_omega3(b[3]));
  const V y0 = p + r, y1 = p - r, y2 = s + t, y3 = s - t;
  wk_plain4(a, wk8_lower(y0), cx_upper(y0));
  wk_shifted4(a + 8, wk8_lower(y1), cx_upper(y1));
  wk_plain4(a + 16, wk8_lower(y2), cx_upper(y2));
  wk_shifted4(a + 24, wk8_lower(y3), cx_upper(y3));
}

static inline void kernel16_plain_wide(double* a) {
  C4 x[8];
  for (int j = 0; j < 8; ++j) x[j] = cx_load_as<C4>(a + 4 * j);
  C4 ya[4], yb[4];  // output t of the split step at the indices 0, 1 (ya) and 2, 3 (yb)
  plain_bfly(x[0], x[2], x[4], x[6], ya);
  plain_bfly(x[1], x[3], x[5], x[7], yb);
  // Quarter 2 times w^k, quarter 3 times w^3k, w = e^{i pi/8}; index 0 (factor
  // 1) exactly, index 2 (omega, omega^3) as cx_mul_omega and cx_mul_omega3.
  const C4 q2a = cx_mul(ya[2], wk_factor(C2{1, 0}, C2{kCos8, kSin8}));
  const C4 q2b = wk_blend(cx_mul_omega(yb[2]), cx_mul(yb[2], wk_factor(C2{1, 0}, C2{kSin8, kCos8})));
  const C4 q3a = cx_mul(ya[3], wk_factor(C2{1, 0}, C2{kSin8, kCos8}));
  const C4 q3b = wk_blend(cx_mul_omega3(yb[3]), cx_mul(yb[3], wk_factor(C2{1, 0}, C2{-kCos8, -kSin8})));
  wk_plain4(a, ya[0], yb[0]);
  wk_shifted4(a + 8, ya[1], yb[1]);
  wk_plain4(a + 16, q2a, q2b);
  wk_plain4(a + 24, q3a, q3b);
}

static inline void kernel16_shifted_wide(double* a) {
  C4 x[8];
  for (int j = 0; j < 8; ++j) x[j] = cx_load_as<C4>(a + 4 * j);
  // Split step: index 0 with factors 1, omega, 1, omega^3 (shifted_bfly_one),
  // indices 1, 2, 3 with their literal factors (shifted_bfly), u = e^{i pi/16}.
  C4 ba[4], bb[4];
  shifted_sums(x[0], x[2], x[4], x[6], ba);
  shifted_sums(x[1], x[3], x[5], x[7], bb);
  const C4 pa = cx_mul(ba[0], wk_factor(C2{1, 0}, C2{kCos16, kSin16}));
  const C4 ra = wk_blend(cx_mul_omega(ba[2]), cx_mul(ba[2], wk_factor(C2{1, 0}, C2{kSin3_16, kCos3_16})));
  const C4 sa = cx_mul(ba[1], wk_factor(C2{1, 0}, C2{kCos3_16, kSin3_16}));
  const C4 ta = wk_blend(cx_mul_omega3(ba[3]), cx_mul(ba[3], wk_factor(C2{1, 0}, C2{-kCos16, kSin16})));
  const C4 pb = cx_mul(bb[0], wk_factor(C2{kCos8, kSin8}, C2{kCos3_16, kSin3_16}));
  const C4 rb = cx_mul(bb[2], wk_factor(C2{kSin8, kCos8}, C2{kSin16, kCos16}));
  const C4 sb = cx_mul(bb[1], wk_factor(C2{kSin8, kCos8}, C2{-kSin16, kCos16}));
  const C4 tb = cx_mul(bb[3], wk_factor(C2{-kCos8, -kSin8}, C2{-kSin3_16, -kCos3_16}));
  wk_plain4(a, pa + ra, pb + rb);
  wk_shifted4(a + 8, pa - ra, pb - rb);
  wk_plain4(a + 16, sa + ta, sb + tb);
  wk_shifted4(a + 24, sa - ta, sb - tb);
}

// ---- 8 points ----

static inline void kernel8_plain_wide(double* a) {
  C4 x[4];
  for (int j = 0; j < 4; ++j) x[j] = cx_load_as<C4>(a + 4 * j);
  C4 y[4];  // output t of the split step at the indices 0, 1
  plain_bfly(x[0], x[1], x[2], x[3], y);
  cx_store(a, wk_sum_diff(wk_low(y[0]), wk_high(y[0])));
  cx_store(a + 4, wk_sum_diff_i(wk_low(y[1]), wk_high_swapped(y[1])));
  cx_store(a + 8, wk_sum_diff(wk_low(y[2]), wk_high(cx_mul_omega(y[2]))));     // index 1 of quarter 2: w = omega
  cx_store(a + 12, wk_sum_diff(wk_low(y[3]), wk_high(cx_mul_omega3(y[3]))));  // index 1 of quarter 3: omega^3
}

static inline void kernel8_shifted_wide(double* a) {
  C4 x[4];
  for (int j = 0; j < 4; ++j) x[j] = cx_load_as<C4>(a + 4 * j);
  // Index 0: factors 1, omega, 1, omega^3; index 1: e^{i pi/8}, e^{3i pi/8}, e^{3i pi/8}, e^{9i pi/8}.
  C4 b[4];
  shifted_sums(x[0], x[1], x[2], x[3], b);
  const C4 p = cx_mul(b[0], wk_factor(C2{1, 0}, C2{kCos8, kSin8}));
  const C4 r = wk_blend(cx_mul_omega(b[2]), cx_mul(b[2], wk_factor(C2{1, 0}, C2{kSin8, kCos8})));
  const C4 s = cx_mul(b[1], wk_factor(C2{1, 0}, C2{kSin8, kCos8}));
  const C4 t = wk_blend(cx_mul_omega3(b[3]), cx_mul(b[3], wk_factor(C2{1, 0}, C2{-kCos8, -kSin8})));
  const C4 y0 = p + r, y1 = p - r, y2 = s + t, y3 = s - t;
  cx_store(a, wk_sum_diff(wk_low(y0), wk_high(y0)));
  cx_store(a + 4, wk_sum_diff_i(wk_low(y1), wk_high_swapped(y1)));
  cx_store(a + 8, wk_sum_diff(wk_low(y2), wk_high(y2)));
  cx_store(a + 12, wk_sum_diff_i(wk_low(y3), wk_high_swapped(y3)));
}
