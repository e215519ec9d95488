// SPDX-License-Identifier: MIT
// Tuned sizes of the avx2 tier of fft/ (arrays in doubles), each with the
// measurement behind it.  Larger arrays fall back to the portable tier's
// routines, tuned in fft/params_portable.h.
#pragma once

// Bit reversal exchanges 256-bit registers up to this size: it pays while the
// array sits in the first-level cache (2^12: 0.37 against 0.66 us); at 2^13
// and 2^14 it measured no better than the portable one-value moves, and
// beyond those the portable scalar moves are faster (2^16: 30 against 39 us).
constexpr int kWideMoves = 1 << 12;
