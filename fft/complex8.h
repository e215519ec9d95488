// SPDX-License-Identifier: MIT
// Four complex values per 512-bit register: C8 = (re0, im0, ..., re3, im3),
// for the files of fft/ built for AVX-512 (*_avx512.cpp) only.
//
// The vocabulary of fft/complex2.h for C8, lane by lane: sums, differences,
// sign and lane moves round as there, and the operations fft/complex4.h fuses
// are fused the same way (one vfmaddsub, one vfmadd), so every value gets the
// doubles it gets in a C4 register.  Only AVX-512F instructions.  Internal
// linkage, as there.
#pragma once

#include <immintrin.h>

#include "fft/complex4.h"

typedef double C8 __attribute__((vector_size(64)));
typedef long long C8Bits __attribute__((vector_size(64)));

template <>
struct CxOps<C8> {
  static C8 swap(C8 a) { return __builtin_shufflevector(a, a, 1, 0, 3, 2, 5, 4, 7, 6); }
  static C8 conj(C8 a) { return (C8)((C8Bits)a ^ C8Bits{0, kSignBit, 0, kSignBit, 0, kSignBit, 0, kSignBit}); }
  static C8 mul_i(C8 a) {
    return (C8)((C8Bits)swap(a) ^ C8Bits{kSignBit, 0, kSignBit, 0, kSignBit, 0, kSignBit, 0});
  }
  // The four values in the other order.
  static C8 reverse(C8 a) { return __builtin_shufflevector(a, a, 6, 7, 4, 5, 2, 3, 0, 1); }
  static CxFactor<C8> factor(C8 w) {
    const C8Bits flip = {kSignBit, 0, kSignBit, 0, kSignBit, 0, kSignBit, 0};
    const C8 lo = __builtin_shufflevector(w, w, 0, 0, 2, 2, 4, 4, 6, 6);
    const C8 hi = __builtin_shufflevector(w, w, 1, 1, 3, 3, 5, 5, 7, 7);
    return {lo, hi, (C8)((C8Bits)lo ^ flip), (C8)((C8Bits)hi ^ flip)};
  }
  static C8 mul(C8 v, const CxFactor<C8>& f) {
    return (C8)_mm512_fmaddsub_pd((__m512d)v, (__m512d)f.lo, (__m512d)(swap(v) * f.hi));
  }
  static C8 mul_i_conj(C8 v, const CxFactor<C8>& f) {
    return (C8)_mm512_fmaddsub_pd((__m512d)v, (__m512d)f.hi, (__m512d)(swap(v) * f.lo));
  }
  static C8 add_i(C8 a, C8 d) {
    return (C8)_mm512_fmadd_pd((__m512d)swap(d), _mm512_setr_pd(-1, 1, -1, 1, -1, 1, -1, 1), (__m512d)a);
  }
  static C8 sub_i(C8 a, C8 d) {
    return (C8)_mm512_fmadd_pd((__m512d)swap(d), _mm512_setr_pd(1, -1, 1, -1, 1, -1, 1, -1), (__m512d)a);
  }
  static C8 i_sub(C8 d, C8 a) {
    return (C8)_mm512_fmsub_pd((__m512d)swap(d), _mm512_setr_pd(-1, 1, -1, 1, -1, 1, -1, 1), (__m512d)a);
  }
  static C8 sub_conj(C8 a, C8 b) {
    return (C8)_mm512_fmadd_pd((__m512d)b, _mm512_setr_pd(-1, 1, -1, 1, -1, 1, -1, 1), (__m512d)a);
  }
  static C8 add_conj(C8 a, C8 b) {
    return (C8)_mm512_fmadd_pd((__m512d)b, _mm512_setr_pd(1, -1, 1, -1, 1, -1, 1, -1), (__m512d)a);
  }
  static C8 fmadd(C8 a, C8 b, C8 c) { return (C8)_mm512_fmadd_pd((__m512d)a, (__m512d)b, (__m512d)c); }

  template <unsigned m>
  static C8 select(C8 a, C8 b) {
    constexpr __mmask8 k = (m & 1 ? 3 : 0) | (m & 2 ? 12 : 0) | (m & 4 ? 48 : 0) | (m & 8 ? 192 : 0);
    return (C8)_mm512_mask_blend_pd(k, (__m512d)a, (__m512d)b);
  }
  template <int d, unsigned m>
  static C8 lane_bfly(C8 x) {
    static_assert(d == 1 || d == 2, "four values: the lanes 1 or 2 apart");
    const C8 lo = __builtin_shufflevector(x, x, cx_lane_lo(d, 0), cx_lane_lo(d, 1), cx_lane_lo(d, 2), cx_lane_lo(d, 3),
                                          cx_lane_lo(d, 4), cx_lane_lo(d, 5), cx_lane_lo(d, 6), cx_lane_lo(d, 7));
    const C8 hi = __builtin_shufflevector(x, x, cx_lane_hi(d, m, 0), cx_lane_hi(d, m, 1), cx_lane_hi(d, m, 2),
                                          cx_lane_hi(d, m, 3), cx_lane_hi(d, m, 4), cx_lane_hi(d, m, 5),
                                          cx_lane_hi(d, m, 6), cx_lane_hi(d, m, 7));
    const C8 sign = {cx_lane_sign(d, m, 0), cx_lane_sign(d, m, 1), cx_lane_sign(d, m, 2), cx_lane_sign(d, m, 3),
                     cx_lane_sign(d, m, 4), cx_lane_sign(d, m, 5), cx_lane_sign(d, m, 6), cx_lane_sign(d, m, 7)};
    return fmadd(hi, sign, lo);
  }
};

// (a, b, c, d) as one register, a in the lowest lanes.
static inline C8 cx_pack4(C2 a, C2 b, C2 c, C2 d) {
  const C4 lo = __builtin_shufflevector(a, b, 0, 1, 2, 3), hi = __builtin_shufflevector(c, d, 0, 1, 2, 3);
  return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
}

template <>
inline C8 cx_pack4_as<C8>(C2 a, C2 b, C2 c, C2 d) {
  return cx_pack4(a, b, c, d);
}

template <>
struct CxHalf<C8> {
  using type = C4;
};

// The two upper values.
static inline C4 cx_upper(C8 v) { return __builtin_shufflevector(v, v, 4, 5, 6, 7); }
