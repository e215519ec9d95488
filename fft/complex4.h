// SPDX-License-Identifier: MIT
// Two complex values per 256-bit register: C4 = (re0, im0, re1, im1), for the
// files of fft/ built for AVX2 and FMA (*_avx2.cpp) only.
//
// The same vocabulary as fft/complex2.h (cx_load_as, cx_swap, cx_mul_i, cx_factor,
// ...) lane by lane.  Sums, differences, sign and lane moves round as there.
// Two operations are fused here, for one and two values per register alike:
// the complex product by a factor, (a + i b)(c + i d) = (ac - (bd), bc + (ad))
// with ac and bc exact inside one fused multiply-add (one vfmaddsub), and the
// recurrence step x + swap(y) s (one vfmadd).  They are written as intrinsics,
// so every compiler emits the same instructions; the files are built without
// contraction, so nothing else is fused.  Results agree with the portable
// path's to rounding, no longer bit for bit.  Internal linkage, as there.
#pragma once
#ifdef KXPI_FFT_BUTTERFLY_H
#error "fft/complex4.h must come before fft/butterfly.h and the bodies that include it"
#endif

#include <immintrin.h>

#include <cstring>

#include "fft/complex2.h"

typedef double C4 __attribute__((vector_size(32)));
typedef long long C4Bits __attribute__((vector_size(32)));

static inline void cx_store(double* p, C4 v) { std::memcpy(p, &v, sizeof v); }

static inline C4 cx_swap(C4 a) { return __builtin_shufflevector(a, a, 1, 0, 3, 2); }
static inline C4 cx_conj(C4 a) { return (C4)((C4Bits)a ^ C4Bits{0, kSignBit, 0, kSignBit}); }
static inline C4 cx_mul_i(C4 a) {
  return (C4)((C4Bits)cx_swap(a) ^ C4Bits{kSignBit, 0, kSignBit, 0});
}
// The two values in the other order: (re1, im1, re0, im0).
static inline C4 cx_reverse(C4 a) { return __builtin_shufflevector(a, a, 2, 3, 0, 1); }
// (a, b) as one register, a in the low lanes.
template <>
inline C4 cx_pack_as<C4>(C2 a, C2 b) {
  return __builtin_shufflevector(a, b, 0, 1, 2, 3);
}

// Factors w0 (low value) and w1 (high value), as CxFactor<C2> holds one.
static inline CxFactor<C4> cx_factor(C4 w) {
  const C4Bits flip = {kSignBit, 0, kSignBit, 0};
  C4 lo = __builtin_shufflevector(w, w, 0, 0, 2, 2), hi = __builtin_shufflevector(w, w, 1, 1, 3, 3);
  return {lo, hi, (C4)((C4Bits)lo ^ flip), (C4)((C4Bits)hi ^ flip)};
}

// ---- Fused products (FMA) ----
//
// fmaddsub(a, b, c) = (a0 b0 - c0, a1 b1 + c1, ...): with c = swap(v) hi the
// real lanes get vr wr - vi wi and the imaginary ones vi wr + vr wi.  These
// overloads are declared before fft/butterfly.h's generic cx_mul, so every
// body built here uses them.

// v w
static inline C2 cx_mul(C2 v, const CxFactor<C2>& f) {
  return (C2)_mm_fmaddsub_pd((__m128d)v, (__m128d)f.lo, (__m128d)(cx_swap(v) * f.hi));
}
static inline C4 cx_mul(C4 v, const CxFactor<C4>& f) {
  return (C4)_mm256_fmaddsub_pd((__m256d)v, (__m256d)f.lo, (__m256d)(cx_swap(v) * f.hi));
}
// v (i conj w) = v (wi + i wr)
static inline C2 cx_mul_i_conj(C2 v, const CxFactor<C2>& f) {
  return (C2)_mm_fmaddsub_pd((__m128d)v, (__m128d)f.hi, (__m128d)(cx_swap(v) * f.lo));
}
static inline C4 cx_mul_i_conj(C4 v, const CxFactor<C4>& f) {
  return (C4)_mm256_fmaddsub_pd((__m256d)v, (__m256d)f.hi, (__m256d)(cx_swap(v) * f.lo));
}
// a + i d = a + swap(d) (-1, 1),  a - i d = a + swap(d) (1, -1),  i d - a = swap(d) (-1, 1) - a:
// one fused multiply-add each, exact but for the one rounding of the sum.
static inline C2 cx_add_i(C2 a, C2 d) {
  return (C2)_mm_fmadd_pd((__m128d)cx_swap(d), _mm_setr_pd(-1, 1), (__m128d)a);
}
static inline C4 cx_add_i(C4 a, C4 d) {
  return (C4)_mm256_fmadd_pd((__m256d)cx_swap(d), _mm256_setr_pd(-1, 1, -1, 1), (__m256d)a);
}
static inline C2 cx_sub_i(C2 a, C2 d) {
  return (C2)_mm_fmadd_pd((__m128d)cx_swap(d), _mm_setr_pd(1, -1), (__m128d)a);
}
static inline C4 cx_sub_i(C4 a, C4 d) {
  return (C4)_mm256_fmadd_pd((__m256d)cx_swap(d), _mm256_setr_pd(1, -1, 1, -1), (__m256d)a);
}
static inline C2 cx_i_sub(C2 d, C2 a) {
  return (C2)_mm_fmsub_pd((__m128d)cx_swap(d), _mm_setr_pd(-1, 1), (__m128d)a);
}
static inline C4 cx_i_sub(C4 d, C4 a) {
  return (C4)_mm256_fmsub_pd((__m256d)cx_swap(d), _mm256_setr_pd(-1, 1, -1, 1), (__m256d)a);
}

// a - conj b = a + b (-1, 1),  a + conj b = a + b (1, -1): one fused multiply-add each.
static inline C2 cx_sub_conj(C2 a, C2 b) {
  return (C2)_mm_fmadd_pd((__m128d)b, _mm_setr_pd(-1, 1), (__m128d)a);
}
static inline C4 cx_sub_conj(C4 a, C4 b) {
  return (C4)_mm256_fmadd_pd((__m256d)b, _mm256_setr_pd(-1, 1, -1, 1), (__m256d)a);
}
static inline C2 cx_add_conj(C2 a, C2 b) {
  return (C2)_mm_fmadd_pd((__m128d)b, _mm_setr_pd(1, -1), (__m128d)a);
}
static inline C4 cx_add_conj(C4 a, C4 b) {
  return (C4)_mm256_fmadd_pd((__m256d)b, _mm256_setr_pd(1, -1, 1, -1), (__m256d)a);
}

// a b + c, one rounding per lane.
static inline C4 cx_fmadd(C4 a, C4 b, C4 c) { return (C4)_mm256_fmadd_pd((__m256d)a, (__m256d)b, (__m256d)c); }

// Recurrence step x + swap(y) s, one rounding per lane.
template <>
inline C2 cx_advance<C4>(C2 x, C2 y, C2 s) {
  return (C2)_mm_fmadd_pd((__m128d)cx_swap(y), (__m128d)s, (__m128d)x);
}

// ---- Lanes (fft/complex2.h) ----

template <unsigned m>
static inline C4 cx_select(C4 a, C4 b) {
  return (C4)_mm256_blend_pd((__m256d)a, (__m256d)b, (m & 1 ? 3 : 0) | (m & 2 ? 12 : 0));
}
template <int d, unsigned m>
static inline C4 cx_lane_bfly(C4 x) {
  static_assert(d == 1, "two values: the lanes 1 apart");
  const C4 lo = __builtin_shufflevector(x, x, cx_lane_lo(d, 0), cx_lane_lo(d, 1), cx_lane_lo(d, 2), cx_lane_lo(d, 3));
  const C4 hi = __builtin_shufflevector(x, x, cx_lane_hi(d, m, 0), cx_lane_hi(d, m, 1), cx_lane_hi(d, m, 2),
                                        cx_lane_hi(d, m, 3));
  const C4 sign = {cx_lane_sign(d, m, 0), cx_lane_sign(d, m, 1), cx_lane_sign(d, m, 2), cx_lane_sign(d, m, 3)};
  return cx_fmadd(hi, sign, lo);
}
static inline void cx_transpose(C4* r) {
  const C4 a = r[0], b = r[1];
  r[0] = __builtin_shufflevector(a, b, 0, 1, 4, 5);
  r[1] = __builtin_shufflevector(a, b, 2, 3, 6, 7);
}
