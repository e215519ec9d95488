// SPDX-License-Identifier: MIT
// Seams into the complex transforms' walk, for the tests only: the program
// runs these pieces inside cfft_forward and cfft_backward (fft/cfft_walk.h),
// never through these entries.  Each instantiates the walk's own code for its
// tier, so a test of a piece tests what the transforms run.  Private to fft/
// and its tests.  Sizes in doubles, as in fft/fft_internal.h.
#pragma once

// Applies the stages the k-th leaf block [j-m, j) from the end needs, with
// the first factors the walk finds once per transform; returns its kind (1
// plain, 0 shifted).
int cfft_tree_prepare(int m, int j, int k, double* a);
// Finishes a leaf block of m = 512 or 256 doubles whose own stage is done; kind 1 plain, 0 shifted.
void cfft_leaf(int m, int kind, double* a);
// Finishes a plain block of m = 128 or 64 doubles whose own stage is done.
void cfft_leaf_small(int m, double* a);

// The stages with literal factors (fft/leaf_stage_body.h, fft/block_stage_body.h),
// s = 64 or 128 doubles, in place: the same as cfft_stage_plain(s, a),
// cfft_stage_plain_conj(s, a) resp. cfft_stage_shifted(s, a) to rounding,
// with every factor a literal.  (The portable walk keeps the recurrence stage
// for blocks of 256 doubles: see fft/cfft.cpp.)
void cfft_leaf_stage_plain(int s, double* a);
void cfft_leaf_stage_plain_conj(int s, double* a);
void cfft_leaf_stage_shifted(int s, double* a);

// The same on the wide tiers (built only where cmake/tiers.cmake has them) for
// s = 64, 128 or 256 doubles: two (avx2) or four (avx512) complex values a
// register, complex products fused (fft/complex4.h).
void cfft_leaf_stage_plain_avx2(int s, double* a);
void cfft_leaf_stage_plain_conj_avx2(int s, double* a);
void cfft_leaf_stage_shifted_avx2(int s, double* a);
void cfft_leaf_stage_plain_avx512(int s, double* a);
void cfft_leaf_stage_plain_conj_avx512(int s, double* a);
void cfft_leaf_stage_shifted_avx512(int s, double* a);

// The recurrence stages of the wide tiers' walk (fft/stage_body.h, two or four
// complex values a register): the same as cfft_stage_plain(s, a),
// cfft_stage_plain_conj(s, a) resp. cfft_stage_shifted(s, a) to rounding, for
// any s >= 32 (the walk runs them from 512 doubles up).
void cfft_stage_plain_avx2(int s, double* a);
void cfft_stage_plain_conj_avx2(int s, double* a);
void cfft_stage_shifted_avx2(int s, double* a);
void cfft_stage_plain_avx512(int s, double* a);
void cfft_stage_plain_conj_avx512(int s, double* a);
void cfft_stage_shifted_avx512(int s, double* a);
