// SPDX-License-Identifier: MIT
// The largest round-off distance a run hands to the check: every checked run
// entry on every tier against the place-by-place maximum of |x - round(x)|
// (transform_round_track), bit for bit.  This executable is linked with --wrap
// for transform_round_check; the wrapper records each value it is given and
// then calls the real check.
//
// Each run has one distance of 0.2421875 planted at a chosen place (the first,
// the last, either side of a stretch start, the middle, the places next to the
// ends) among random fractions up to 0.1, over lengths around ROUND_MIN_RUN, the
// wide pass's groups of four places and the stretch count, so that the largest
// distance falls in the place-by-place run, the side-by-side pass, the places
// left over after it and the tail of the last stretch.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "bignum/round_run.h"
#include "bignum/transform.h"
#include "tests/support/tiers.h"

static_assert(std::is_same_v<decltype(&transform_round_check), void (*)(double)>,
              "the --wrap option in tests/bignum/CMakeLists.txt names transform_round_check(double)");

namespace {
std::vector<double> g_reports;
}  // namespace

extern "C" void __real__Z21transform_round_checkd(double worst);
extern "C" void __wrap__Z21transform_round_checkd(double worst) {
  g_reports.push_back(worst);
  __real__Z21transform_round_checkd(worst);
}

namespace {

TEST(RoundReport, EveryTierReportsThePlaceByPlaceLargestDistance) {
  const uint64_t seed = 0x6b78706;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  const double scale = 2.0 / 4096;
  const int lengths[] = {1, 5, 31, 32, 33, 35, 36, 39, 40, 47, 63, 64, 65, 71, 100, 127, 128, 129, 255, 1000, 4099};
  for (CpuTier tier : machine_tiers()) {
    run_tier(tier);
    for (int n : lengths) {
      int start[ROUND_CHAINS + 1];
      const int len = n >= ROUND_MIN_RUN ? round_run_stretches(n, 1, start) : 0;
      const int s1 = len > 0 ? start[1] : n;  // first place of the second stretch
      for (int at : {n, n - 1, s1, s1 + 1, (n + 1) / 2, 2, 1}) {
        if (at < 1 || at > n) continue;
        for (int entry = 0; entry < 4; ++entry) {
          SCOPED_TRACE(testing::Message() << cpu_tier_name(tier) << ": n " << n << " planted at " << at << " entry "
                                          << entry);
          std::vector<double> w(n + 1);
          std::vector<int32_t> acc32(n + 1), out32(n + 1);
          std::vector<int16_t> acc16(n + 1), out16(n + 1);
          double want = 0;
          for (int p = 1; p <= n; ++p) {
            double frac = (static_cast<double>(rng() % 2001) - 1000) * 1e-4;
            if (p == at) frac = (rng() % 2) ? 0.2421875 : -0.2421875;
            w[p] = (static_cast<double>(rng() >> 24) + frac) / scale;
            acc32[p] = static_cast<int32_t>(rng() % 100000);
            acc16[p] = static_cast<int16_t>(rng() % 10000);
            transform_round_track(w[p] * scale, &want);
          }
          g_reports.clear();
          switch (entry) {
            case 0: exact_round_run(w.data(), scale, 0, out32.data(), n, 1); break;
            case 1: trunc_round_run(w.data(), scale, 0, out16.data(), n, 1); break;
            case 2: exact_round_run_acc(w.data(), scale, 0, acc32.data(), out32.data(), n, 1); break;
            default: trunc_round_run_acc(w.data(), scale, 0, acc16.data(), out16.data(), n, 1);
          }
          ASSERT_EQ(g_reports.size(), 1u);
          EXPECT_EQ(g_reports[0], want);
          EXPECT_EQ(want, 0.2421875);
        }
      }
    }
  }
  run_tier(cpu_tier_best());
}

}  // namespace
