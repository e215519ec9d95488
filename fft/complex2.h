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

// The number of complex values a register of V holds: 1, 2 or 4.
template <class V>
constexpr int cx_lanes = sizeof(V) / sizeof(C2);

// (im, re)
static inline C2 cx_swap(C2 a) { return __builtin_shufflevector(a, a, 1, 0); }
// conj a = (re, -im), exact
static inline C2 cx_conj(C2 a) { return (C2)((C2Bits)a ^ C2Bits{0, kSignBit}); }
// i a = (-im, re), exact
static inline C2 cx_mul_i(C2 a) { return (C2)((C2Bits)cx_swap(a) ^ C2Bits{kSignBit, 0}); }
// The values in the other order: one value stays.
static inline C2 cx_reverse(C2 a) { return a; }
// a b + c, the product rounded before the sum.
static inline C2 cx_fmadd(C2 a, C2 b, C2 c) { return a * b + c; }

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

// ---- Lanes of one register (two or four values) ----
//
// The wide vocabularies define, for a register x of L values:
//   cx_select<m>(a, b):    lane l from b where bit l of m is set, else from a;
//   cx_lane_bfly<d, m>(x): the butterfly of the lanes d apart (d < L): for
//     every lane p with p & d = 0, x[p], x[p+d] := x[p] + c x[p+d], x[p] - c x[p+d],
//     c = i where bit p of m is set, else 1; each lane one fused multiply-add
//     of the lanes spread out by +-1, exact but for the one rounding of the sum.
// Declared here for the bodies; one value a register has no lanes to pair.
template <unsigned m, class V>
static inline V cx_select(V a, V b);
template <int d, unsigned m, class V>
static inline V cx_lane_bfly(V x);
// cx_transpose(r): the L x L block of values in registers r[0 .. L-1]
// transposed, lane l of r[i] to lane i of r[l]; one value: nothing to move.
static inline void cx_transpose(C2*) {}

// The doubles of cx_lane_bfly<d, m>, i the index of a double (lane i / 2, part
// i % 2): the lane x[p] spread to both places of its pair (lo), x[p+d] (hi,
// its parts exchanged where c = i) and the sign by which hi is added.
constexpr int cx_lane_lo(int d, int i) { return 2 * ((i / 2) & ~d) + (i & 1); }
constexpr int cx_lane_hi(int d, unsigned m, int i) {
  const int p = (i / 2) & ~d, part = i & 1;
  return 2 * (p + d) + (((m >> p) & 1) ? 1 - part : part);
}
constexpr double cx_lane_sign(int d, unsigned m, int i) {
  const int p = (i / 2) & ~d, part = i & 1;
  const bool high = (i / 2) & d;
  const double s = ((m >> p) & 1) ? (part ? 1.0 : -1.0) : 1.0;  // c x: (-x.i, x.r) or x
  return high ? -s : s;
}
