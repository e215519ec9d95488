// SPDX-License-Identifier: MIT
// Program driver and output.
#pragma once
#include <cstdint>

#include "series/series.h"

// out[i] := a[i] - b[i] for i = 131071 .. 0 in base 10^8, borrow moving toward
// word 0 and dropped after it.  out may be a or b.
void fixed8_sub(const Fixed8* a, const Fixed8* b, Fixed8* out);
// Fractional digits written to the file.
constexpr int DIGITS_WRITTEN = 0xfffec;  // 1048556

// Writes "kx_pi.txt" in the working directory: "PI=3.\n\n" and the first
// 1048556 fractional digits of v.  Before the file is opened the digits are
// checked against those of a sound run: on a mismatch the process ends with
// "digit check error!\n" (exit 1) and the file is not touched.  Ends the process
// with "file open error!\n" or "file write error!\n" on standard output, then
// "kxpi: kx_pi.txt: <the system's reason>\n" on standard error (exit 1), when
// the file cannot be opened or written.
void write_digits_file(const Fixed8* v);
// The steps of write_digits_file.  digit[1 .. 1048568] := the eight digits of
// each of v[1 .. 131071], most significant first (digit needs 1048569 entries).
void digits_expand(const Fixed8* v, int16_t* digit);
// The check of write_digits_file without the file: ends the process with
// "digit check error!\n" (exit 1) unless v holds the digits of a sound run.
void check_digits(const Fixed8* v);
// Writes kx_pi.txt from digit[1 .. 1048556] as write_digits_file does, unchecked.
void write_digits_text(const int16_t* digit);
// 64-bit digest of digit[1 .. 1048556] (each 0..9); digit[0] and digits after
// 1048556 are not read.
uint64_t digits_digest(const int16_t* digit);
// digits_digest(digit) is that of pi's first 1048556 fractional digits.
bool digits_check(const int16_t* digit);
// Milliseconds of wall-clock time since the first call; only differences are used.
int64_t clock_ms();

// What the command line asks to compute: jobs computations at once, one to a
// thread, each run repeat times; tier is the code tier forced, or -1 for the
// best one.  labelled: each run's time line names its job and run, and a
// summary follows (--repeat or --jobs given); otherwise the one time line of a
// plain run.
struct RunPlan {
  int repeat;
  int jobs;
  int tier;
  bool labelled;
};
constexpr int MAX_REPEAT = 1000000;
constexpr int MAX_JOBS = 1024;

// The command line argv[0 .. argc-1].  Returns -1 when it asks for the
// computation, with *plan filled in.  Otherwise returns the exit status, having
// printed the help (--help, -h) or the name, version and tiers (--version) on
// standard output (0, or 1 if standard output took nothing), or a one-line
// usage error on standard error (2).
int command_line(int argc, const char* const* argv, RunPlan* plan);

// One computation of pi: P := its fractional digits, in Fixed8 words; Q is
// overwritten (both FIXED8_BYTES, word 0 of each defined on entry).
void pi_compute(Fixed8* P, Fixed8* Q);
// Runs the plan after the banner: every run computes pi and checks its digits;
// the first run of job 1 writes kx_pi.txt.  Prints each run's time line, then
// the summary when labelled.  Returns 0; a failure ends the process (exit 1)
// with its fixed message after the job and run it happened in.
int run_plan(const RunPlan* plan);
