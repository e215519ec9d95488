// One complex value as a pair of doubles (re, im) in one vector register.
// Private to the FFT layer.  Every operation is lane-wise IEEE double
// arithmetic or an exact sign or lane move, so each result is rounded exactly
// as the scalar formula it replaces: (a + i b)(c + i d) = (ac - bd, ad + bc)
// with both products rounded before the sum.
#pragma once

#include <cstring>

typedef double C2 __attribute__((vector_size(16)));
typedef long long C2Bits __attribute__((vector_size(16)));

// Loads and stores through memcpy: the caller's array need only be 8-byte aligned.
inline C2 c2_load(const double* p) {
  C2 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void c2_store(double* p, C2 v) { std::memcpy(p, &v, sizeof v); }

// (im, re)
inline C2 c2_swap(C2 a) { return __builtin_shufflevector(a, a, 1, 0); }
// conj a = (re, -im), exact
inline C2 c2_conj(C2 a) { return (C2)((C2Bits)a ^ C2Bits{0, (long long)0x8000000000000000ULL}); }
// i a = (-im, re), exact
inline C2 c2_mul_i(C2 a) {
  return (C2)((C2Bits)c2_swap(a) ^ C2Bits{(long long)0x8000000000000000ULL, 0});
}
// a (wr + i wi) = (ar wr - ai wi, ai wr + ar wi)
inline C2 c2_mul(C2 a, double wr, double wi) { return a * C2{wr, wr} + c2_swap(a) * C2{-wi, wi}; }
