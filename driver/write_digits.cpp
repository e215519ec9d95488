// SPDX-License-Identifier: MIT
// The digit file: "PI=3.\n\n", then the fractional digits of pi in groups of
// ten separated by a space, fifty to a line, an empty line after every
// thousand, and a final line end.
#include <cstdio>
#include <cstdlib>

#include "bignum/fatal.h"
#include "driver/driver.h"
#include "series/series.h"

static constexpr int DIGIT_BUFFER_BYTES = 0x200004;

void digits_expand(const Fixed8* v, int16_t* digit) {
  // Entry k is fractional digit k; the first digit of a word is its most significant.
  int k = 1;
  for (int j = 1; j <= FIXED8_WORDS; j++)
    for (int n = 7; n >= 0; n--) digit[k++] = (int16_t)(v[j] / ipow(10, n) % 10);
}

void write_digits_text(const int16_t* digit) {
  FILE* f = fopen("kx_pi.txt", "w");
  if (f == nullptr) fatal_exit("file open error!\n");
  fputs("PI=3.\n\n", f);
  // Each digit 0..9 is written as the character '0' + digit.
  for (int k = 1; k <= DIGITS_WRITTEN; k++) {
    putc('0' + digit[k], f);
    if (k % 1000 == 0)
      fputs("\n\n", f);
    else if (k % 50 == 0)
      putc('\n', f);
    else if (k % 10 == 0)
      putc(' ', f);
  }
  putc('\n', f);
  // What was written stays; a failed write or close is still a failure.
  const bool failed = ferror(f) != 0;
  if (fclose(f) != 0 || failed) fatal_exit("file write error!\n");
}

void write_digits_file(const Fixed8* v) {
  int16_t* digit = (int16_t*)malloc(DIGIT_BUFFER_BYTES);
  if (digit == nullptr) fatal_exit("Memory Allocation Failure!\n");
  digits_expand(v, digit);
  // A wrong result never replaces a file: the check comes before the open.
  if (!digits_check(digit)) fatal_exit("digit check error!\n");
  write_digits_text(digit);
  free(digit);
}
