// SPDX-License-Identifier: MIT
// The round-and-carry runs against the place-by-place loop they replace: the
// same place values and the same carry out, bit for bit, on values whose
// carries converge at once and on values that pass one carry along a whole
// run (places of base - 1 with a fraction just inside the round-off limit).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <limits>
#include <random>
#include <vector>

#include "bignum/transform.h"
#include "bignum/round_run.h"
#include "tests/support/tiers.h"
#include "tests/support/oracle.h"

namespace {

// Unscaled convolution values for places 0 .. n: kind 0 random up to 2^45,
// kind 1 a run of base - 1 (after scaling) with fractions just inside the
// round-off limit, kind 2 values up to 2^50, kind 3 zeros with a single large
// value.  (From 2^51 on a double holds no half, and the round-off check stops
// such a run.)
std::vector<double> values(std::mt19937_64& rng, int n, int base, int kind, double scale) {
  std::vector<double> w(n + 1);
  for (int p = 0; p <= n; ++p) {
    double x = 0;
    switch (kind) {
      case 0: x = static_cast<double>(rng() >> 19); break;
      case 1: x = (base - 1) + ((rng() % 2) ? 0.2499 : -0.2499); break;
      case 2: x = static_cast<double>(rng() >> 14); break;
      case 3: x = p == n / 3 ? 2.0e15 : 0; break;
    }
    w[p] = x / scale;
  }
  return w;
}

TEST(RoundRun, SameAsPlaceByPlace) {
  const uint64_t seed = 0x6b78701;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  const double scale = 2.0 / 1024;
  for (int n : {1, 2, 63, 64, 65, 100, 1000, 4099, 65537})
    for (int kind = 0; kind < 4; ++kind)
      for (int64_t carry_in : {int64_t{0}, int64_t{1}, int64_t{123456789}}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " kind " << kind << " carry " << carry_in);
        const std::vector<double> w32 = values(rng, n, 100000, kind, scale);
        std::vector<int32_t> want32(n + 2, kPattern32), got32 = want32;
        int64_t c = carry_in;
        double worst = 0;
        for (int p = n; p >= 1; --p) want32[p] = exact_round_place(w32[p] * scale, &c, &worst);
        EXPECT_EQ(exact_round_run(w32.data(), scale, carry_in, got32.data(), n, 1), c);
        EXPECT_TRUE(limbs_equal(got32.data(), want32.data(), n + 2));

        const std::vector<double> w16 = values(rng, n, 10000, kind, scale);
        std::vector<int16_t> want16(n + 2, kPattern16), got16 = want16;
        c = carry_in;
        for (int p = n; p >= 1; --p) want16[p] = static_cast<int16_t>(trunc_round_place(w16[p] * scale, &c, &worst));
        EXPECT_EQ(trunc_round_run(w16.data(), scale, carry_in, got16.data(), n, 1), c);
        EXPECT_TRUE(limbs_equal(got16.data(), want16.data(), n + 2));
      }
}

TEST(RoundRun, SchoolbookCarrySameAsPlaceByPlace) {
  // Exact integer columns below 100 * 10^10 (la + lb < 200), random or 99999 in a long run.
  const uint64_t seed = 0x6b78702;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int n : {1, 31, 32, 33, 80, 149, 199})
    for (int kind = 0; kind < 2; ++kind)
      for (int64_t carry_in : {int64_t{0}, int64_t{1}, int64_t{7500000}}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " kind " << kind << " carry " << carry_in);
        std::vector<double> col(n + 1);
        for (int p = 0; p <= n; ++p) col[p] = kind == 0 ? static_cast<double>(rng() % 1000000000000ull) : 99999;
        std::vector<int32_t> want(n + 2, kPattern32), got = want;
        int64_t c = carry_in;
        for (int p = n; p >= 1; --p) want[p] = exact_carry_place(col[p], &c);
        EXPECT_EQ(exact_carry_run_portable(col.data(), carry_in, got.data(), n, 1), c);
        EXPECT_TRUE(limbs_equal(got.data(), want.data(), n + 2));
      }
}

TEST(RoundRun, EveryPathGivesTheSamePlacesCarryAndCheck) {
  // The portable runs and their AVX2 twins on the same values: place values,
  // carry out and, on a place disturbed past the limit, the stop.  Lengths
  // around ROUND_MIN_RUN, the wide pass's groups of four steps of eight
  // stretches, and with every count of longer stretches (n mod 8).
  // The entries on the machine's best tier against the portable runs.
  if (cpu_tier_best() == CPU_TIER_PORTABLE) GTEST_SKIP() << "this machine runs the portable tier only";
  run_tier(cpu_tier_best());
  const uint64_t seed = 0x6b78703;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  const double scale = 2.0 / 1024;
  for (int n : {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 47, 56, 63, 64, 65, 71, 95, 96, 97, 127, 128, 255, 1000, 4099})
    for (int kind = 0; kind < 4; ++kind)
      for (int64_t carry_in : {int64_t{0}, int64_t{123456789}}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " kind " << kind << " carry " << carry_in);
        const std::vector<double> w32 = values(rng, n, 100000, kind, scale), w16 = values(rng, n, 10000, kind, scale);
        std::vector<int32_t> acc32(n + 2), p32(n + 2, kPattern32), q32 = p32;
        std::vector<int16_t> acc16(n + 2), p16(n + 2, kPattern16), q16 = p16;
        for (int k = 0; k <= n + 1; ++k) {
          acc32[k] = static_cast<int32_t>(rng() % 100000);
          acc16[k] = static_cast<int16_t>(rng() % 10000);
        }
        EXPECT_EQ(exact_round_run_portable(w32.data(), scale, carry_in, p32.data(), n, 1),
                  exact_round_run(w32.data(), scale, carry_in, q32.data(), n, 1));
        EXPECT_EQ(p32, q32);
        EXPECT_EQ(trunc_round_run_portable(w16.data(), scale, carry_in, p16.data(), n, 1),
                  trunc_round_run(w16.data(), scale, carry_in, q16.data(), n, 1));
        EXPECT_EQ(p16, q16);
        EXPECT_EQ(exact_round_run_acc_portable(w32.data(), scale, carry_in, acc32.data(), p32.data(), n, 1),
                  exact_round_run_acc(w32.data(), scale, carry_in, acc32.data(), q32.data(), n, 1));
        EXPECT_EQ(p32, q32);
        EXPECT_EQ(trunc_round_run_acc_portable(w16.data(), scale, carry_in, acc16.data(), p16.data(), n, 1),
                  trunc_round_run_acc(w16.data(), scale, carry_in, acc16.data(), q16.data(), n, 1));
        EXPECT_EQ(p16, q16);
        // The accumulating run is the place-by-place loop with acc[p] added.
        int64_t c = carry_in;
        double worst = 0;
        std::vector<int32_t> want(n + 2, kPattern32);
        for (int p = n; p >= 1; --p) want[p] = exact_round_place(w32[p] * scale, acc32[p], &c, &worst);
        EXPECT_EQ(want, q32);
      }
}

TEST(RoundRunDeathTest, EveryTierStopsPastTheLimitOnANanOrAnInfinity) {
  // One place of a run of 200 (eight stretches of 25) set off by a fraction
  // past the limit, to a magnitude of 2^51 or more, where a double holds no
  // half, or to a NaN or an infinity: at the first place, the first of a
  // stretch inside the side-by-side pass, the last places of two stretches
  // (left to the scalar steps, and read by the next stretch's warm-up on the
  // wide tier) and the last, every run on every tier must stop with error05.  A maximum that drops a NaN at its next compare would let the
  // NaN through (and into an integer conversion).
  const double scale = 2.0 / 4096;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;  // scaled value at the place
    const char* what;
  } cases[] = {{12345.3, "12345.3"}, {nan, "NaN"}, {inf, "+Inf"}, {-inf, "-Inf"},
               {3.0e15, "3.0e15"}, {-3.0e15, "-3.0e15"}, {-2251799813685248.0, "-2^51"}};
  for (CpuTier tier : machine_tiers())
    for (const auto& t : cases)
      for (int place : {200, 150, 176, 101, 1}) {
        SCOPED_TRACE(testing::Message() << cpu_tier_name(tier) << ": place " << place << " set to " << t.what);
        run_tier(tier);
        std::vector<double> w(201, 12345.0 / scale);
        w[place] = t.x / scale;
        std::vector<int32_t> out32(202), acc32(202, 7);
        std::vector<int16_t> out16(202), acc16(202, 7);
        // The message goes to standard output; the child sends it on to standard error.
        auto stops = [](auto run) {
          std::fflush(stdout);
          dup2(STDERR_FILENO, STDOUT_FILENO);
          run();
        };
        EXPECT_EXIT(stops([&] { exact_round_run(w.data(), scale, 0, out32.data(), 200, 1); }),
                    testing::ExitedWithCode(1), "error05");
        EXPECT_EXIT(stops([&] { trunc_round_run(w.data(), scale, 0, out16.data(), 200, 1); }),
                    testing::ExitedWithCode(1), "error05");
        EXPECT_EXIT(stops([&] { exact_round_run_acc(w.data(), scale, 0, acc32.data(), out32.data(), 200, 1); }),
                    testing::ExitedWithCode(1), "error05");
        EXPECT_EXIT(stops([&] { trunc_round_run_acc(w.data(), scale, 0, acc16.data(), out16.data(), 200, 1); }),
                    testing::ExitedWithCode(1), "error05");
      }
  run_tier(cpu_tier_best());
}

}  // namespace
