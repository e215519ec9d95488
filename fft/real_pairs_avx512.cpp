// SPDX-License-Identifier: MIT
// The pair passes and product passes of the avx512 tier (fft/pair_pass_body.h),
// four pairs a 512-bit register from 32 doubles on, two below.

#include "fft/complex8.h"
#include "fft/fft_internal.h"
#include "fft/pair_pass_body.h"

namespace {

template <RealConvKind kind>
void conv_pass(int n, double* a, const double* b) {
  if (n >= 32)
    real_conv_pass<C8, kind>(n, a, b);
  else
    real_conv_pass<C4, kind>(n, a, b);
}

template <bool backward>
void pair_pass(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  if (n >= 32)
    real_pair_pass<C8, backward>(n, a);
  else
    real_pair_pass<C4, backward>(n, a);
}

}  // namespace

void real_conv_pass_mul_avx512(int n, double* a, const double* b) { conv_pass<REAL_CONV_TRANSFORM>(n, a, b); }
void real_conv_pass_mul_spectrum_avx512(int n, double* a, const double* s) {
  conv_pass<REAL_CONV_SPECTRUM>(n, a, s);
}
void real_conv_pass_square_avx512(int n, double* a) { conv_pass<REAL_CONV_SQUARE>(n, a, nullptr); }
void real_post_forward_avx512(int n, double* a) { pair_pass<false>(n, a); }
void real_pre_backward_avx512(int n, double* a) { pair_pass<true>(n, a); }
