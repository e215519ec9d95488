// SPDX-License-Identifier: MIT
// The digit file: "PI=3.\n\n", then the fractional digits of pi in groups of
// ten separated by a space, fifty to a line, an empty line after every
// thousand, and a final line end.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bignum/fatal.h"
#include "driver/driver.h"
#include "series/series.h"

static constexpr int DIGIT_BUFFER_BYTES = 0x200004;
// The digit file, in the working directory.
static const char* const DIGIT_FILE = "kx_pi.txt";

void digits_expand(const Fixed8* v, int16_t* digit) {
  // Entry k is fractional digit k; the first digit of a word is its most significant.
  int k = 1;
  for (int j = 1; j <= FIXED8_WORDS; j++)
    for (int n = 7; n >= 0; n--) digit[k++] = (int16_t)(v[j] / ipow(10, n) % 10);
}

// Ends the process over the digit file: msg, the fixed line, on standard
// output, then the file's name and the system's reason for err on standard
// error, exit status 1.
[[noreturn]] static void file_fatal(const char* msg, int err) {
  char note[300];
  snprintf(note, sizeof note, "kxpi: %s: %s\n", DIGIT_FILE, strerror(err));
  fatal_exit_note(msg, note);
}

// Writes text[0 .. n-1] to f in one call; keeps in *err the errno of the first
// write that fails (0 while none has).
static void put_text(const char* text, int n, FILE* f, int* err) {
  if (fwrite(text, 1, (size_t)n, f) != (size_t)n && *err == 0) *err = errno;
}

void write_digits_text(const int16_t* digit) {
  FILE* f = fopen(DIGIT_FILE, "w");
  if (f == nullptr) file_fatal("file open error!\n", errno);
  int err = 0;
  static const char HEADER[] = "PI=3.\n\n";
  put_text(HEADER, (int)sizeof HEADER - 1, f, &err);
  // Each line goes out in one call (in text mode each '\n' becomes the
  // platform's line end), with the empty line after every thousandth digit.
  // At most 50 digits, 4 spaces and 3 line ends: the thousandth digit's two
  // and the final one.
  char line[50 + 4 + 3];
  int n = 0;
  for (int k = 1; k <= DIGITS_WRITTEN; k++) {
    line[n++] = (char)('0' + digit[k]);
    bool line_end = true;
    if (k % 1000 == 0) {
      line[n++] = '\n';
      line[n++] = '\n';
    } else if (k % 50 == 0) {
      line[n++] = '\n';
    } else {
      line_end = false;
      if (k % 10 == 0) line[n++] = ' ';
    }
    if (k == DIGITS_WRITTEN) {
      line[n++] = '\n';
      line_end = true;
    }
    if (line_end) {
      put_text(line, n, f, &err);
      n = 0;
    }
  }
  // What was written stays; a failed write or close is still a failure.  The
  // reason given is that of the first failed call.
  const bool write_failed = ferror(f) != 0;
  const bool close_failed = fclose(f) != 0;
  if (close_failed && err == 0) err = errno;
  if (write_failed || close_failed) file_fatal("file write error!\n", err);
}

// The digits of v, expanded into a new buffer and checked; the buffer is the
// caller's to free.
static int16_t* checked_digits(const Fixed8* v) {
  int16_t* digit = (int16_t*)malloc(DIGIT_BUFFER_BYTES);
  if (digit == nullptr) fatal_exit("Memory Allocation Failure!\n");
  digits_expand(v, digit);
  if (!digits_check(digit)) fatal_exit("digit check error!\n");
  return digit;
}

void write_digits_file(const Fixed8* v) {
  // A wrong result never replaces a file: the check comes before the open.
  int16_t* digit = checked_digits(v);
  write_digits_text(digit);
  free(digit);
}

void check_digits(const Fixed8* v) { free(checked_digits(v)); }
