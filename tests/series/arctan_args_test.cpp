// SPDX-License-Identifier: MIT
// arctan_series takes the program's three (x, m) pairs only: any other pair
// ends the process with "error07\n" and status 1 at once, whatever it would
// have done (among them the arguments that overran a record, hung, stopped in
// a product or returned wrong digits), and writes nothing.  The three pairs
// themselves are evaluated against MPFR in arctan_eval_test.cpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <vector>

#include "series/series.h"

namespace {

// Every x from 0 to 130 (x <= 7 wrote past the number area, 8 and 9 stopped in
// the exact stage, 35 to 100 overran a record, hung or rounded wrong), the
// neighbours of 239 and 515, large and negative ones; with the m of their
// pair, or with m = 32, 4 and 16.
std::vector<std::pair<int, int>> refused_pairs() {
  std::vector<std::pair<int, int>> r;
  const int ms[] = {32, 4, 16};
  for (int x = 0; x <= 130; x++)
    for (int m : ms)
      if (x != 10 || m != 32) r.push_back({x, m});
  for (int x : {237, 238, 240, 241, 513, 514, 516, 517, 1000, 46340, 46341, -10, -239, INT_MIN, INT_MAX})
    for (int m : ms) r.push_back({x, m});
  // The three x with any other m.
  for (int m : {0, 1, 2, 3, 5, 8, 15, 17, 31, 33, 64, -4, -16, -32, 10000, INT_MIN, INT_MAX}) {
    if (m != 32) r.push_back({10, m});
    if (m != 4) r.push_back({239, m});
    if (m != 16) r.push_back({515, m});
  }
  r.push_back({239, 16});
  r.push_back({515, 32});
  return r;
}

TEST(ArctanSeriesDeathTest, OtherArgumentsAreRefusedWithError07) {
  for (const auto& [x, m] : refused_pairs()) {
    SCOPED_TRACE(testing::Message() << "x = " << x << ", m = " << m);
    EXPECT_EXIT(
        {
          std::vector<Fixed8> out(FIXED8_BYTES / sizeof(Fixed8), -7);
          std::fflush(stdout);
          dup2(STDERR_FILENO, STDOUT_FILENO);
          arctan_series(x, m, out.data());
          // Not reached for a refused pair; a run that returned tells by its status.
          std::_Exit(out[1] == -7 ? 3 : 4);
        },
        testing::ExitedWithCode(1), "^error07\n$");
  }
}

}  // namespace
