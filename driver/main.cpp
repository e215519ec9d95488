// SPDX-License-Identifier: MIT
// kxpi: the first 1048556 decimal digits of pi, from
//   pi = 32 atan(1/10) - 4 atan(1/239) - 16 atan(1/515),
// written to kx_pi.txt in the working directory.  Run with no argument it
// computes once; --repeat, --jobs and --tier shape the runs, --help and
// --version only print (driver/command_line.cpp, driver/runs.cpp).
//
// Each evaluation leaves frac(m atan(1/x)) in a Fixed8 vector; since
// frac(32 atan(1/10)) = 0.1893... exceeds 0.0167... + 0.0310..., the two
// subtractions give the fractional part of pi with no borrow out of word 1.
// The integer digit 3 is the digit file's header.
#include <csignal>
#include <cstdio>

#include "driver/driver.h"

// True when everything given to standard output so far has reached it.
static bool console_written() { return fflush(stdout) == 0 && ferror(stdout) == 0; }

int main(int argc, char** argv) {
  // --help, --version or a wrong command line: printed, and nothing computed.
  RunPlan plan;
  const int status = command_line(argc, argv, &plan);
  if (status >= 0) return status;
#ifdef SIGXFSZ
  // Past a file size limit a write then fails with its error ("file write
  // error!") instead of the signal ending the process.
  signal(SIGXFSZ, SIG_IGN);
#endif
  fputs("kxpi: 1048556 digits of pi\n", stdout);
  // A console that takes nothing (closed, or a full device) could not show the
  // result either: stop before the work, with nothing left to print to.
  if (!console_written()) return 1;
  run_plan(&plan);
  return console_written() ? 0 : 1;
}
