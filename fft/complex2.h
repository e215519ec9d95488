// SPDX-License-Identifier: MIT
// Complex values for the FFT layer, one per 128-bit register: C2 = (re, im).
// Private to fft/.
//
// Every operation is lane-wise IEEE double arithmetic or an exact sign or lane
// move, so each result is rounded exactly as the scalar formula it replaces:
// (a + i b)(c + i d) = (ac - bd, ad + bc) with both products rounded before the
// sum.  The helpers have internal linkage (static), so a file built for another
// instruction set never shares an out-of-line copy with this one.
#pragma once

#include <cstring>

typedef double C2 __attribute__((vector_size(16)));
typedef long long C2Bits __attribute__((vector_size(16)));

constexpr long long kSignBit = (long long)0x8000000000000000ULL;

// Loads and stores through memcpy: the caller's array need only be 8-byte aligned.
static inline C2 cx_load(const double* p) {
  C2 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
static inline void cx_store(double* p, C2 v) { std::memcpy(p, &v, sizeof v); }
// The same for any vector type V of this vocabulary (C2 here, C4 in fft/complex4.h).
template <class V>
static inline V cx_load_as(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// (im, re)
static inline C2 cx_swap(C2 a) { return __builtin_shufflevector(a, a, 1, 0); }
// conj a = (re, -im), exact
static inline C2 cx_conj(C2 a) { return (C2)((C2Bits)a ^ C2Bits{0, kSignBit}); }
// i a = (-im, re), exact
static inline C2 cx_mul_i(C2 a) { return (C2)((C2Bits)cx_swap(a) ^ C2Bits{kSignBit, 0}); }

// a + i d, a - i d and i d - a, for any vector type V of this vocabulary:
// here the sums of a and i d, exact sign and lane moves; the wide vocabulary
// (fft/complex4.h) does each as one fused multiply-add by +-1, which rounds
// once, as the sum does.
template <class V>
static inline V cx_add_i(V a, V d) {
  return a + cx_mul_i(d);
}
template <class V>
static inline V cx_sub_i(V a, V d) {
  return a - cx_mul_i(d);
}
template <class V>
static inline V cx_i_sub(V d, V a) {
  return cx_mul_i(d) - a;
}
// a - conj b and a + conj b, the same way (exact sign changes and a sum here,
// one fused multiply-add by +-1 in the wide vocabulary).
template <class V>
static inline V cx_sub_conj(V a, V b) {
  return a - cx_conj(b);
}
template <class V>
static inline V cx_add_conj(V a, V b) {
  return a + cx_conj(b);
}

// Two values of one-value registers a, b as one register of V (a first); only
// the wide vocabulary (fft/complex4.h) defines it.
template <class V>
static inline V cx_pack_as(C2 a, C2 b);

// Four values as one register of V (a first); only the vocabulary of four
// values a register (fft/complex8.h) defines it.
template <class V>
static inline V cx_pack4_as(C2 a, C2 b, C2 c, C2 d);

// The register of half as many values as V (one value: V itself); the
// vocabularies of more values say theirs.
template <class V>
struct CxHalf {
  using type = V;
};

// One step of a factor recurrence, x + swap(y) s, for a body working on
// registers of V: here each product is rounded before the sum; the wide
// vocabulary (fft/complex4.h) fuses them.
template <class V>
static inline C2 cx_advance(C2 x, C2 y, C2 s) {
  return x + cx_swap(y) * s;
}

// A factor w = (wr, wi) held as the four vectors a product needs:
// lo = (wr, wr), hi = (wi, wi), nlo = (-wr, wr), nhi = (-wi, wi).
template <class V>
struct CxFactor {
  V lo, hi, nlo, nhi;
};
static inline CxFactor<C2> cx_factor(C2 w) {
  const C2Bits flip = {kSignBit, 0};
  C2 lo = __builtin_shufflevector(w, w, 0, 0), hi = __builtin_shufflevector(w, w, 1, 1);
  return {lo, hi, (C2)((C2Bits)lo ^ flip), (C2)((C2Bits)hi ^ flip)};
}
