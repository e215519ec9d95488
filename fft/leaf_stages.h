// SPDX-License-Identifier: MIT
// The quarter stages of the leaf blocks with literal factors
// (fft/leaf_stage_body.h): the entries each tier's walk calls, and the tests
// with them.  Private to fft/ and its tests.
#pragma once

// s = 64 or 128 doubles, in place: the same as cfft_stage_plain(s, a) resp.
// cfft_stage_shifted(s, a) to rounding, with every factor a literal.
void cfft_leaf_stage_plain(int s, double* a);
void cfft_leaf_stage_shifted(int s, double* a);

// The same on the avx2 tier (built only where cmake/tiers.cmake has it): two
// complex values per register, complex products fused (fft/complex4.h).
void cfft_leaf_stage_plain_avx2(int s, double* a);
void cfft_leaf_stage_shifted_avx2(int s, double* a);
