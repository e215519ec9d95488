// Two complex values per 256-bit register: C4 = (re0, im0, re1, im1), for the
// files of fft/ built for AVX2 (*_avx2.cpp) only.
//
// The same vocabulary as fft/complex2.h (cx_load_as, cx_swap, cx_mul_i, cx_factor,
// ...) lane by lane, so a body written once against it computes, for each of
// the two values, exactly the operations of the one-value version and rounds
// them alike.  Internal linkage, as there.
#pragma once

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
