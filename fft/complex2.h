// SPDX-License-Identifier: MIT
// Complex values for the FFT layer in registers of one, two or four values,
// and the vocabulary of operations on them.  Private to fft/.
//
// A register type says how many values it holds: C2 = (re, im) one value
// (here), C4 two (fft/complex4.h, the files built for AVX2 and FMA), C8 four
// (fft/complex8.h, AVX-512).  The bodies of fft/ are written once against the
// functions below (cx_swap, cx_mul, cx_add_i, ...), which take the register
// type as their template argument and do what CxOps<V>, the vocabulary of that
// type, says: so the type chooses the code, not the order of the headers (a
// body instantiated for a type whose header was not included does not
// compile).
//
// Every operation is lane-wise IEEE double arithmetic or an exact sign or lane
// move.  One value a register rounds each result as the scalar formula it
// replaces: (a + i b)(c + i d) = (ac - bd, ad + bc) with both products rounded
// before the sum.  The wide registers fuse the complex product by a factor, the
// multiply-add and the sums with i or a conjugate (fft/complex4.h), so their
// results agree with one value a register to rounding.  Everything has
// internal linkage (static), so a file built for another instruction set never
// shares an out-of-line copy with this one.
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
template <class V>
static inline V cx_load_as(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
static inline void cx_store(double* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// The number of complex values a register of V holds: 1, 2 or 4.
template <class V>
constexpr int cx_lanes = sizeof(V) / sizeof(C2);

// A factor w = (wr, wi) held as the four vectors a product needs:
// lo = (wr, wr), hi = (wi, wi), nlo = (-wr, wr), nhi = (-wi, wi); for a wide
// register the same for each of its values.
template <class V>
struct CxFactor {
  V lo, hi, nlo, nhi;
};

// The vocabulary of registers of V: each register type's header specializes
// it (CxOps<C2> below).
template <class V>
struct CxOps;

// ---- The vocabulary, for a register type V ----

// (im, re) of each value
template <class V>
static inline V cx_swap(V a) {
  return CxOps<V>::swap(a);
}
// conj a = (re, -im), exact
template <class V>
static inline V cx_conj(V a) {
  return CxOps<V>::conj(a);
}
// i a = (-im, re), exact
template <class V>
static inline V cx_mul_i(V a) {
  return CxOps<V>::mul_i(a);
}
// The register's values in the other order (one value stays).
template <class V>
static inline V cx_reverse(V a) {
  return CxOps<V>::reverse(a);
}
// The factor of each value of w.
template <class V>
static inline CxFactor<V> cx_factor(V w) {
  return CxOps<V>::factor(w);
}
// v w and v (i conj w) = v (wi + i wr).
template <class V>
static inline V cx_mul(V v, const CxFactor<V>& f) {
  return CxOps<V>::mul(v, f);
}
template <class V>
static inline V cx_mul_i_conj(V v, const CxFactor<V>& f) {
  return CxOps<V>::mul_i_conj(v, f);
}
// a + i d, a - i d and i d - a.
template <class V>
static inline V cx_add_i(V a, V d) {
  return CxOps<V>::add_i(a, d);
}
template <class V>
static inline V cx_sub_i(V a, V d) {
  return CxOps<V>::sub_i(a, d);
}
template <class V>
static inline V cx_i_sub(V d, V a) {
  return CxOps<V>::i_sub(d, a);
}
// a - conj b and a + conj b.
template <class V>
static inline V cx_sub_conj(V a, V b) {
  return CxOps<V>::sub_conj(a, b);
}
template <class V>
static inline V cx_add_conj(V a, V b) {
  return CxOps<V>::add_conj(a, b);
}
// a b + c, lane by lane.
template <class V>
static inline V cx_fmadd(V a, V b, V c) {
  return CxOps<V>::fmadd(a, b, c);
}

// The lanes of one register (two or four values; one value a register has
// no lanes to pair):
//   cx_select<m>(a, b):    lane l from b where bit l of m is set, else from a;
//   cx_lane_bfly<d, m>(x): the butterfly of the lanes d apart (d < L): for
//     every lane p with p & d = 0, x[p], x[p+d] := x[p] + c x[p+d], x[p] - c x[p+d],
//     c = i where bit p of m is set, else 1; each lane one fused multiply-add
//     of the lanes spread out by +-1, exact but for the one rounding of the sum;
//   cx_transpose(r): the L x L block of values in registers r[0 .. L-1]
//     transposed, lane l of r[i] to lane i of r[l].
template <unsigned m, class V>
static inline V cx_select(V a, V b) {
  return CxOps<V>::template select<m>(a, b);
}
template <int d, unsigned m, class V>
static inline V cx_lane_bfly(V x) {
  return CxOps<V>::template lane_bfly<d, m>(x);
}
template <class V>
static inline void cx_transpose(V* r) {
  CxOps<V>::transpose(r);
}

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

// ---- One value a register: each product rounded before the sum ----

template <>
struct CxOps<C2> {
  static C2 swap(C2 a) { return __builtin_shufflevector(a, a, 1, 0); }
  static C2 conj(C2 a) { return (C2)((C2Bits)a ^ C2Bits{0, kSignBit}); }
  static C2 mul_i(C2 a) { return (C2)((C2Bits)swap(a) ^ C2Bits{kSignBit, 0}); }
  static C2 reverse(C2 a) { return a; }
  static CxFactor<C2> factor(C2 w) {
    const C2Bits flip = {kSignBit, 0};
    const C2 lo = __builtin_shufflevector(w, w, 0, 0), hi = __builtin_shufflevector(w, w, 1, 1);
    return {lo, hi, (C2)((C2Bits)lo ^ flip), (C2)((C2Bits)hi ^ flip)};
  }
  // v w = v lo + swap(v) nhi;   v (i conj w) = v hi + swap(v) nlo.
  static C2 mul(C2 v, const CxFactor<C2>& f) { return v * f.lo + swap(v) * f.nhi; }
  static C2 mul_i_conj(C2 v, const CxFactor<C2>& f) { return v * f.hi + swap(v) * f.nlo; }
  static C2 add_i(C2 a, C2 d) { return a + mul_i(d); }
  static C2 sub_i(C2 a, C2 d) { return a - mul_i(d); }
  static C2 i_sub(C2 d, C2 a) { return mul_i(d) - a; }
  static C2 sub_conj(C2 a, C2 b) { return a - conj(b); }
  static C2 add_conj(C2 a, C2 b) { return a + conj(b); }
  static C2 fmadd(C2 a, C2 b, C2 c) { return a * b + c; }
  static void transpose(C2*) {}
};

// Two values of one-value registers a, b as one register of V (a first); only
// the registers of two values (fft/complex4.h) define it.
template <class V>
static inline V cx_pack_as(C2 a, C2 b);

// Four values as one register of V (a first); only the vocabulary of four
// values a register (fft/complex8.h) defines it.
template <class V>
static inline V cx_pack4_as(C2 a, C2 b, C2 c, C2 d);

// The register of at most two values of a body of V registers: V itself
// here and for two values; the registers of four say theirs (C4,
// fft/complex8.h).
template <class V>
struct CxHalf {
  using type = V;
};
