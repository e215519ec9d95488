// Program driver and output.
#pragma once
#include <cstdint>

#include "bignum/bignum.h"

// out[i] := a[i] - b[i] for i = 131071 .. 0 in base 10^8, borrow moving toward
// word 0 and dropped after it.  out may be a or b.
void fixed8_sub(const Fixed8* a, const Fixed8* b, Fixed8* out);
// Writes "kx_pi.txt" in the working directory: "PI=3.\n\n" and the first
// 1048556 fractional digits of v.  Ends the process with "file open error!\n"
// or "file write error!\n" (exit 1) when the file cannot be opened or written.
void write_digits_file(const Fixed8* v);
// Milliseconds of wall-clock time since the first call; only differences are used.
int64_t clock_ms();
