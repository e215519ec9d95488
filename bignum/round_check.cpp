// SPDX-License-Identifier: MIT
// The round-off check's verdict, in a file of its own: every rounding pass of
// every tier calls it from another file, so a test build can watch the
// distances a run reaches (the linker's --wrap) without a hook in the program.
#include "bignum/fatal.h"
#include "bignum/transform.h"

void transform_round_check(double worst) {
  if (!(worst <= ROUND_LIMIT)) fatal_exit("error05\n");
}
