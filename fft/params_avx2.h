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

// The avx2 tile walks without a middle go in blocks of 8 x 8 tile pairs (the
// portable ones in blocks of 2^kTileBlockBits, fft/params_portable.h): ns a
// value, 8 x 8 against 4 x 4, 2^19 0.29 against 0.32, 2^20 0.29 against
// 0.32, and on an array 32 bytes off a line 0.40 against 0.65 and 0.41
// against 0.66; 2^18 0.31 against 0.30.
constexpr int kWideTileBlockBits = 3;
