// SPDX-License-Identifier: MIT
// Tuned sizes of the portable tier of fft/ (arrays in doubles), each with the
// measurement behind it.  The wide tier's are in fft/params_avx2.h.
#pragma once

// Bit reversal walks tiles of whole cache lines (fft/bitrev_body.h) from this
// size on, the field enumeration below it.  In ns a value (bench/fft
// bitrev_bench), tiles against the field enumeration: 2^14 0.33 against 0.39,
// 2^16 0.34 against 0.69, 2^19 0.41 against 1.33; at 2^13 the tiles lose
// (0.43 against 0.31).
constexpr int kTiledMoves = 1 << 14;

// The tile walk exchanges the two middle bits of an even middle (four tile
// exchanges a group) up to this size; above it the middle bits lie at or
// beyond 4 KiB, all four tiles of a group fall into one first-level cache
// set, and the walk keeps no middle (avx2 tier, 2^19: 0.75 against 0.29 ns a
// value; 2^15: 0.19 against 0.27 in its favour).
constexpr int kTileTwoMiddle = 1 << 17;
