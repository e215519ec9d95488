// SPDX-License-Identifier: MIT
// The complex transforms and bit reversals of the avx512 tier (fft/cfft_wide.h):
// the recurrence stages four values to a 512-bit register.

#include "fft/complex8.h"  // four values a register

#include "fft/cfft_wide.h"

void cfft_forward_avx512(int n, double* a) { forward<Wide<C8>>(n, a); }
void cfft_forward_upper_avx512(int n, double* a) { forward<Wide<C8>, true>(n, a); }
void cfft_backward_avx512(int n, double* a) { backward<Wide<C8>>(n, a); }
void bitrev_swap_avx512(int n, double* a) { bitrev_wide<C8, false>(n, a); }
void bitrev_swap_conj_avx512(int n, double* a) { bitrev_wide<C8, true>(n, a); }

void cfft_leaf_stage_plain_avx512(int s, double* a) { literal_stage<Wide<C8>>(1, s, a); }
void cfft_leaf_stage_plain_conj_avx512(int s, double* a) { literal_stage<Wide<C8>, true>(1, s, a); }
void cfft_leaf_stage_shifted_avx512(int s, double* a) { literal_stage<Wide<C8>>(0, s, a); }

void cfft_stage_plain_avx512(int s, double* a) { Wide<C8>::stage_plain(s, a); }
void cfft_stage_plain_conj_avx512(int s, double* a) { Wide<C8>::stage_plain_conj(s, a); }
void cfft_stage_shifted_avx512(int s, double* a) {
  double c1, s1;
  stage_first_factor(s, true, &c1, &s1);
  Wide<C8>::stage_shifted_at(s, a, c1, s1);
}
