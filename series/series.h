// SPDX-License-Identifier: MIT
// Arctangent series by binary splitting over pair terms: what the driver calls.
// The layer's own steps (leaves, merge levels, stage conversion, add passes)
// are in series/series_internal.h.
#pragma once
#include <cstdint>

typedef int32_t Fixed8;  // word type of a result vector: words 1..131071 hold 8 fractional digits each

constexpr int FIXED8_BASE = 100000000;  // 10^8, a word's base

// A Fixed8 vector, in bytes (131074 words: slot 0, digit words 1..131071, two spare).
constexpr int FIXED8_BYTES = 0x80008;
constexpr int FIXED8_WORDS = 0x1ffff;  // index of the last digit word

// base^e in 32-bit arithmetic; 1 for e <= 0.  Used with base 10, e <= 9.
int32_t ipow(int base, int e);

// out[1..131071] := frac(m * atan(1/x)) in base-10^8 words, within 10 units of
// the last word (10^-1048568) of the exact digits, for (x, m) one of (10, 32),
// (239, 4), (515, 16); any other pair prints "error07\n" and exits 1 before
// anything is written.  Owns its work areas; ends the process on any failure.
void arctan_series(int x, int m, Fixed8* out);
