// SPDX-License-Identifier: MIT
// The stages with literal factors: the quarter stages of the leaf blocks (64
// and 128 doubles, fft/leaf_stage_body.h) and the stage of the leaf blocks
// of 256 doubles (fft/block_stage_body.h).  The entries the
// tests call; each tier's walk runs the same bodies.  Private to fft/ and its
// tests.
#pragma once

// s = 64 or 128 doubles, in place: the same as cfft_stage_plain(s, a),
// cfft_stage_plain_conj(s, a) resp. cfft_stage_shifted(s, a) to rounding,
// with every factor a literal.  (The portable walk keeps the recurrence stage
// for blocks of 256 doubles: see fft/cfft.cpp.)
void cfft_leaf_stage_plain(int s, double* a);
void cfft_leaf_stage_plain_conj(int s, double* a);
void cfft_leaf_stage_shifted(int s, double* a);

// The same on the wide tiers (built only where cmake/tiers.cmake has them) for
// s = 64, 128 or 256 doubles: two complex values per register, complex
// products fused (fft/complex4.h).
void cfft_leaf_stage_plain_avx2(int s, double* a);
void cfft_leaf_stage_plain_conj_avx2(int s, double* a);
void cfft_leaf_stage_shifted_avx2(int s, double* a);
void cfft_leaf_stage_plain_avx512(int s, double* a);
void cfft_leaf_stage_plain_conj_avx512(int s, double* a);
void cfft_leaf_stage_shifted_avx512(int s, double* a);
