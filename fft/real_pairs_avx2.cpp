// SPDX-License-Identifier: MIT
// The pair passes and product passes of the avx2 tier (fft/pair_pass_body.h),
// two pairs a 256-bit register.

#include "fft/fft_internal.h"
#include "fft/pair_pass_body.h"
#include "fft/complex4.h"

void real_conv_pass_mul_avx2(int n, double* a, const double* b) { real_conv_pass<C4, REAL_CONV_TRANSFORM>(n, a, b); }
void real_conv_pass_mul_spectrum_avx2(int n, double* a, const double* s) {
  real_conv_pass<C4, REAL_CONV_SPECTRUM>(n, a, s);
}
void real_conv_pass_square_avx2(int n, double* a) { real_conv_pass<C4, REAL_CONV_SQUARE>(n, a, nullptr); }

void real_post_forward_avx2(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  real_pair_pass<C4, false>(n, a);
}

void real_pre_backward_avx2(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  real_pair_pass<C4, true>(n, a);
}
