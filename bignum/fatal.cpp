// SPDX-License-Identifier: MIT
// Fatal exit: the fixed message goes to standard output, then status 1.
#include "bignum/fatal.h"

#include <cstdio>
#include <cstdlib>

void fatal_exit(const char* msg) {
  std::fputs(msg, stdout);
  std::fflush(stdout);
  std::exit(1);
}
