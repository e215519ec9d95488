// SPDX-License-Identifier: MIT
// Two complex values per 256-bit register: C4 = (re0, im0, re1, im1), for the
// files of fft/ built for AVX2 and FMA (*_avx2.cpp) only.
//
// The vocabulary of fft/complex2.h for C4, lane by lane.  Sums, differences,
// sign and lane moves round as there.  Fused: the complex product by a factor,
// (a + i b)(c + i d) = (ac - (bd), bc + (ad)) with ac and bc exact inside one
// fused multiply-add (one vfmaddsub); a + i d, a - i d, i d - a, a - conj b and
// a + conj b, each one fused multiply-add by +-1 (exact but for the one
// rounding of the sum, as the sum does); and the multiply-add.  They are
// written as intrinsics, so every compiler emits the same instructions; the
// files are built without contraction, so nothing else is fused.  Results
// agree with one value a register to rounding.  Internal linkage, as there.
#pragma once

#include <immintrin.h>

#include "fft/complex2.h"

typedef double C4 __attribute__((vector_size(32)));
typedef long long C4Bits __attribute__((vector_size(32)));

template <>
struct CxOps<C4> {
  static C4 swap(C4 a) { return __builtin_shufflevector(a, a, 1, 0, 3, 2); }
  static C4 conj(C4 a) { return (C4)((C4Bits)a ^ C4Bits{0, kSignBit, 0, kSignBit}); }
  static C4 mul_i(C4 a) { return (C4)((C4Bits)swap(a) ^ C4Bits{kSignBit, 0, kSignBit, 0}); }
  // (re1, im1, re0, im0)
  static C4 reverse(C4 a) { return __builtin_shufflevector(a, a, 2, 3, 0, 1); }
  static CxFactor<C4> factor(C4 w) {
    const C4Bits flip = {kSignBit, 0, kSignBit, 0};
    const C4 lo = __builtin_shufflevector(w, w, 0, 0, 2, 2), hi = __builtin_shufflevector(w, w, 1, 1, 3, 3);
    return {lo, hi, (C4)((C4Bits)lo ^ flip), (C4)((C4Bits)hi ^ flip)};
  }
  // fmaddsub(a, b, c) = (a0 b0 - c0, a1 b1 + c1, ...): with c = swap(v) hi the
  // real lanes get vr wr - vi wi and the imaginary ones vi wr + vr wi.
  static C4 mul(C4 v, const CxFactor<C4>& f) {
    return (C4)_mm256_fmaddsub_pd((__m256d)v, (__m256d)f.lo, (__m256d)(swap(v) * f.hi));
  }
  static C4 mul_i_conj(C4 v, const CxFactor<C4>& f) {
    return (C4)_mm256_fmaddsub_pd((__m256d)v, (__m256d)f.hi, (__m256d)(swap(v) * f.lo));
  }
  // a + i d = a + swap(d) (-1, 1),  a - i d = a + swap(d) (1, -1),  i d - a = swap(d) (-1, 1) - a.
  static C4 add_i(C4 a, C4 d) {
    return (C4)_mm256_fmadd_pd((__m256d)swap(d), _mm256_setr_pd(-1, 1, -1, 1), (__m256d)a);
  }
  static C4 sub_i(C4 a, C4 d) {
    return (C4)_mm256_fmadd_pd((__m256d)swap(d), _mm256_setr_pd(1, -1, 1, -1), (__m256d)a);
  }
  static C4 i_sub(C4 d, C4 a) {
    return (C4)_mm256_fmsub_pd((__m256d)swap(d), _mm256_setr_pd(-1, 1, -1, 1), (__m256d)a);
  }
  // a - conj b = a + b (-1, 1),  a + conj b = a + b (1, -1).
  static C4 sub_conj(C4 a, C4 b) {
    return (C4)_mm256_fmadd_pd((__m256d)b, _mm256_setr_pd(-1, 1, -1, 1), (__m256d)a);
  }
  static C4 add_conj(C4 a, C4 b) {
    return (C4)_mm256_fmadd_pd((__m256d)b, _mm256_setr_pd(1, -1, 1, -1), (__m256d)a);
  }
  static C4 fmadd(C4 a, C4 b, C4 c) { return (C4)_mm256_fmadd_pd((__m256d)a, (__m256d)b, (__m256d)c); }

  template <unsigned m>
  static C4 select(C4 a, C4 b) {
    return (C4)_mm256_blend_pd((__m256d)a, (__m256d)b, (m & 1 ? 3 : 0) | (m & 2 ? 12 : 0));
  }
  template <int d, unsigned m>
  static C4 lane_bfly(C4 x) {
    static_assert(d == 1, "two values: the lanes 1 apart");
    const C4 lo = __builtin_shufflevector(x, x, cx_lane_lo(d, 0), cx_lane_lo(d, 1), cx_lane_lo(d, 2), cx_lane_lo(d, 3));
    const C4 hi = __builtin_shufflevector(x, x, cx_lane_hi(d, m, 0), cx_lane_hi(d, m, 1), cx_lane_hi(d, m, 2),
                                          cx_lane_hi(d, m, 3));
    const C4 sign = {cx_lane_sign(d, m, 0), cx_lane_sign(d, m, 1), cx_lane_sign(d, m, 2), cx_lane_sign(d, m, 3)};
    return fmadd(hi, sign, lo);
  }
  static void transpose(C4* r) {
    const C4 a = r[0], b = r[1];
    r[0] = __builtin_shufflevector(a, b, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(a, b, 2, 3, 6, 7);
  }
};

// (a, b) as one register, a in the low lanes.
template <>
inline C4 cx_pack_as<C4>(C2 a, C2 b) {
  return __builtin_shufflevector(a, b, 0, 1, 2, 3);
}
