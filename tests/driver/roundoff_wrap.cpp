// SPDX-License-Identifier: MIT
// A test build of the program that reports the largest round-off distance its
// products reached: it links with --wrap for transform_round_check(double),
// which every rounding pass calls with the largest distance of its places, and
// prints the largest of all on standard error at exit, as
//   "largest round-off distance <value>\n".
// The verdict itself is the program's own (the real check is called).
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "bignum/transform.h"

static_assert(std::is_same_v<decltype(&transform_round_check), void (*)(double)>,
              "the --wrap option in tests/driver/CMakeLists.txt names transform_round_check(double)");

namespace {
double largest = 0;
void report() { std::fprintf(stderr, "largest round-off distance %.6f\n", largest); }
const bool registered = (std::atexit(report), true);
}  // namespace

extern "C" void __real__Z21transform_round_checkd(double worst);
extern "C" void __wrap__Z21transform_round_checkd(double worst) {
  if (!(worst <= largest)) largest = worst;  // a NaN is kept
  __real__Z21transform_round_checkd(worst);
}
