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

// The tile walk keeps the middle of the tile index (one bit, or two
// exchanged) within each group while the middle's lowest bit lies below this
// offset, 4 KiB, the span of the first-level cache's sets; from there on the
// tiles of a group fall into one set, and the walk goes without a middle.
// avx2 tier, ns a value: 2^15 (two middle bits at 1 and 2 KiB) 0.19 against
// 0.27 without; 2^19 (4 and 8 KiB) 0.75 against 0.29; 2^18 (one bit at 4
// KiB) 0.32 either way, but 0.59 against 1.14 on an array 32 bytes off a
// line (a product's operand area, bignum/transform.h).
constexpr int kTileMiddleSpan = 512;

// The walks without a middle go in blocks of 2^kTileBlockBits x
// 2^kTileBlockBits tile pairs (fft/bitrev_body.h); the walks with one, in
// blocks of 4 x 4 on both tiers.  Portable tier, ns a value, blocks of 4 x 4
// against 8 x 8: 2^19 0.42 against 0.47, 2^20 0.44 against 0.51.
constexpr int kTileBlockBits = 2;
