// SPDX-License-Identifier: MIT
// The complex transforms and bit reversals of the avx2 tier (fft/cfft_wide.h).

#include "fft/cfft_wide.h"

// Instantiates the shared transform walk, bit reversals and stages for C4 registers of two complex
// values, so these entries only forward their arguments.
void cfft_forward_avx2(int n, double* a) { forward<Wide<C4>>(n, a); }
void cfft_forward_upper_avx2(int n, double* a) { forward<Wide<C4>, true>(n, a); }
void cfft_backward_avx2(int n, double* a) { backward<Wide<C4>>(n, a); }
// n must be a power of two and at least 64, which bitrev_wide asserts.
void bitrev_swap_avx2(int n, double* a) { bitrev_wide<C4, false>(n, a); }
void bitrev_swap_conj_avx2(int n, double* a) { bitrev_wide<C4, true>(n, a); }

// The leading 1 or 0 is the block's kind, plain or shifted, as cfft_tree_prepare returns it.
void cfft_leaf_stage_plain_avx2(int s, double* a) { literal_stage<Wide<C4>>(1, s, a); }
void cfft_leaf_stage_plain_conj_avx2(int s, double* a) { literal_stage<Wide<C4>, true>(1, s, a); }
void cfft_leaf_stage_shifted_avx2(int s, double* a) { literal_stage<Wide<C4>>(0, s, a); }

void cfft_stage_plain_avx2(int s, double* a) { Wide<C4>::stage_plain(s, a); }
void cfft_stage_plain_conj_avx2(int s, double* a) { Wide<C4>::stage_plain_conj(s, a); }
void cfft_stage_shifted_avx2(int s, double* a) {
  double c1, s1;
  // stage_shifted_at takes its first factor from the caller; the walk finds these once per
  // transform, so a lone stage must compute its own first.
  stage_first_factor(s, true, &c1, &s1);
  Wide<C4>::stage_shifted_at(s, a, c1, s1);
}
