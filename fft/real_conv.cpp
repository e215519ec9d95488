// SPDX-License-Identifier: MIT
// Convolutions through the real DFT with one pass between the complex
// transforms (fft/real_conv.h), and the portable product passes.
//
// real_dft's forward transform is the complex transform followed by the
// forward pair pass (and the fold of the two real ends), its backward one the
// unfold, the backward pair pass and the complex transform.  A convolution
// therefore runs, between its complex transforms, a forward pair pass on each
// operand, the pointwise product and the backward pair pass.  The product
// passes (the last section of fft/pair_pass_body.h) do these pair by pair, on
// the twiddles of the pair passes' own walk, so every value sees the same
// operations:
//
//   separate:  cfft a | cfft b | post a | post b | a *= b | pre a | cfft^-1 a
//   here:      cfft a | cfft b | (post a, post b, a *= b, pre a) per pair | cfft^-1 a
//
// The pass reads a and b once and writes a once, where the separate passes
// read five arrays and write four.

#include "fft/real_conv.h"

#include <cassert>
#include <cstdint>

#include "fft/complex2.h"
#include "fft/cpu_tier.h"
#include "fft/fft.h"
#include "fft/fft_internal.h"
#include "fft/pair_pass_body.h"

namespace {

// A convolution on one code path: its complex transforms and product pass;
// bt is b where b is a complex transform still to be formed, else null.
template <void (*cfwd)(int, double*), void (*pass)(int, double*, const double*), void (*cbwd)(int, double*)>
void conv_on(int n, double* a, double* bt, const double* b) {
  if (n >= 4) {
    cfwd(n, a);
    if (bt) cfwd(n, bt);
  }
  pass(n, a, b);
  if (n >= 4) cbwd(n, a);
}

// A square pass in the form of the other two.
template <void (*pass)(int, double*)>
void square_pass(int n, double* a, const double*) {
  pass(n, a);
}

// The convolution of one kind on one tier's routines: fwd and bwd its complex
// transforms, mul, with and sq its product passes (with: against a spectrum).
template <RealConvKind kind, void (*fwd)(int, double*), void (*bwd)(int, double*),
          void (*mul)(int, double*, const double*), void (*with)(int, double*, const double*),
          void (*sq)(int, double*, const double*)>
void conv_kind(int n, double* a, double* bt, const double* b) {
  if constexpr (kind == REAL_CONV_TRANSFORM)
    conv_on<fwd, mul, bwd>(n, a, bt, b);
  else if constexpr (kind == REAL_CONV_SPECTRUM)
    conv_on<fwd, with, bwd>(n, a, bt, b);
  else
    conv_on<fwd, sq, bwd>(n, a, bt, b);
}

// upper: the forward transforms take their inputs' first halves as zero.
template <RealConvKind kind, bool upper>
void conv(int n, double* a, double* bt, const double* b) {
  assert(n >= 2 && n <= REAL_DFT_MAX && (n & (n - 1)) == 0);
  if (upper && n == 2) {  // no complex transform to take them as zero
    a[0] = 0;
    if (bt) bt[0] = 0;
  }
  cpu_tier_run([&]<CpuTier t>() {
    if constexpr (t == CPU_TIER_AVX512)
      conv_kind<kind, upper ? cfft_forward_upper_avx512 : cfft_forward_avx512, cfft_backward_avx512,
                real_conv_pass_mul_avx512, real_conv_pass_mul_spectrum_avx512,
                square_pass<real_conv_pass_square_avx512>>(n, a, bt, b);
    else if constexpr (t == CPU_TIER_AVX2)
      conv_kind<kind, upper ? cfft_forward_upper_avx2 : cfft_forward_avx2, cfft_backward_avx2,
                real_conv_pass_mul_avx2, real_conv_pass_mul_spectrum_avx2,
                square_pass<real_conv_pass_square_avx2>>(n, a, bt, b);
    else
      conv_kind<kind, upper ? cfft_forward_upper : cfft_forward, cfft_backward, real_conv_pass_mul,
                real_conv_pass_mul_spectrum, square_pass<real_conv_pass_square>>(n, a, bt, b);
  });
}

[[maybe_unused]] bool apart(const double* a, const double* b, int n) {
  const uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x + sizeof(double) * n <= y || y + sizeof(double) * n <= x;
}

}  // namespace

void real_conv_pass_mul(int n, double* a, const double* b) { real_conv_pass<C2, REAL_CONV_TRANSFORM>(n, a, b); }
void real_conv_pass_mul_spectrum(int n, double* a, const double* s) {
  real_conv_pass<C2, REAL_CONV_SPECTRUM>(n, a, s);
}
void real_conv_pass_square(int n, double* a) { real_conv_pass<C2, REAL_CONV_SQUARE>(n, a, nullptr); }

void real_conv_mul(int n, double* a, double* b) {
  assert(apart(a, b, n));
  conv<REAL_CONV_TRANSFORM, false>(n, a, b, b);
}

void real_conv_mul_upper(int n, double* a, double* b) {
  assert(apart(a, b, n));
  conv<REAL_CONV_TRANSFORM, true>(n, a, b, b);
}

void real_conv_mul_spectrum(int n, double* a, const double* s) {
  assert(apart(a, s, n));
  conv<REAL_CONV_SPECTRUM, false>(n, a, nullptr, s);
}

void real_conv_mul_spectrum_upper(int n, double* a, const double* s) {
  assert(apart(a, s, n));
  conv<REAL_CONV_SPECTRUM, true>(n, a, nullptr, s);
}

void real_conv_square_upper(int n, double* a) {
  conv<REAL_CONV_SQUARE, true>(n, a, nullptr, nullptr);
}
