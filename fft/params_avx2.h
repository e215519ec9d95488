// SPDX-License-Identifier: MIT
// Tuned sizes of the avx2 tier of fft/ (arrays in doubles), each with the
// measurement behind it.  The tile walk's own sizes are the portable tier's
// (fft/params_portable.h).
#pragma once

// Bit reversal runs the field enumeration with 256-bit register exchanges up
// to this size (2^12: 0.37 against 0.66 us for one value a move), the tile
// walk above it.  In ns a value (bench/fft bitrev_bench), tiles against the
// field enumeration: 2^13 0.20 against 0.31, 2^16 0.21 against 0.68, 2^19
// 0.31 against 1.30; at 2^12 and below the tiles gain nothing (2^11: 0.20
// against 0.18).
constexpr int kWideMoves = 1 << 12;
