// SPDX-License-Identifier: MIT
// The pair passes and product passes of the avx2 tier (fft/real_pairs_wide.h),
// two pairs a 256-bit register.

#include "fft/real_pairs_wide.h"

void real_conv_pass_mul_avx2(int n, double* a, const double* b) { wide_conv_pass<C4, REAL_CONV_TRANSFORM>(n, a, b); }
void real_conv_pass_mul_spectrum_avx2(int n, double* a, const double* s) {
  wide_conv_pass<C4, REAL_CONV_SPECTRUM>(n, a, s);
}
void real_conv_pass_square_avx2(int n, double* a) { wide_conv_pass<C4, REAL_CONV_SQUARE>(n, a, nullptr); }

void real_post_forward_avx2(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  wide_pair_pass<C4, false>(n, a);
}

void real_pre_backward_avx2(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  wide_pair_pass<C4, true>(n, a);
}
