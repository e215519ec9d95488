// SPDX-License-Identifier: MIT
// Tuned sizes of the portable tier of fft/ (arrays in doubles), each with the
// measurement behind it.  The wide tier's are in fft/params_avx2.h.
#pragma once

// Bit reversal moves each value as one 16-byte vector up to this size; larger
// arrays move scalars, which beyond the second-level cache measured faster
// (0.37 against 0.52 ms at 2^19 doubles).
constexpr int kVectorMoves = 1 << 14;

// Bit reversal pairs its outer steps (k0, k0 + 4) from this size on: it pays
// once the array leaves the first-level cache (2^14: 9.1 -> 5.7 us, 2^18:
// 0.29 -> 0.15-0.17 ms, 2^19: 0.59 -> 0.51 ms) and was even at 2^15 .. 2^17.
constexpr int kPairedSteps = 1 << 14;
