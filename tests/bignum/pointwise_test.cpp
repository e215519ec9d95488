// SPDX-License-Identifier: MIT
// The pointwise product of the packed spectra: the portable loop against a
// complex product written from the layout, and every path the machine has
// against the portable one, double for double.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "tests/support/tiers.h"

namespace {

std::vector<double> random_spectrum(std::mt19937_64& rng, int N) {
  std::uniform_real_distribution<double> d(-1e7, 1e7);
  std::vector<double> v(N);
  for (double& x : v) x = d(rng);
  return v;
}

bool same_doubles(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
}

TEST(Pointwise, PortableLoopIsTheComplexProduct) {
  // Elements 0 and 1 real, then (re, im) pairs.
  std::vector<double> w = {2, 3, 1, 2, -3, 0.5}, op = {5, -1, 3, -4, 2, 2};
  transform_mul_pointwise_portable(w.data(), op.data(), 6);
  const std::vector<double> want = {10, -3, 1 * 3 - 2 * -4, 2 * 3 + 1 * -4, -3 * 2 - 0.5 * 2, 0.5 * 2 + -3 * 2};
  EXPECT_EQ(w, want);
}

TEST(Pointwise, EveryPathGivesThePortableDoubles) {
  if (cpu_tier_best() == CPU_TIER_PORTABLE) GTEST_SKIP() << "this machine runs the portable tier only";
  run_tier(cpu_tier_best());
  const uint64_t seed = 0x70770001;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int N = 2; N <= (1 << 12); N *= 2) {
    SCOPED_TRACE(testing::Message() << "N " << N);
    const std::vector<double> w = random_spectrum(rng, N), op = random_spectrum(rng, N);
    std::vector<double> a = w, b = w;
    transform_mul_pointwise_portable(a.data(), op.data(), N);
    transform_mul_pointwise(b.data(), op.data(), N);
    EXPECT_TRUE(same_doubles(a, b)) << "product";
  }
}

}  // namespace
