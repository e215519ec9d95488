// SPDX-License-Identifier: MIT
// real_dft and its pair passes against a long-double DFT, closed forms for the
// small sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fft/cpu_tier.h"
#include "fft/fft.h"
#include "fft/fft_internal.h"
#include "fft/sincos_pi.h"
#include "tests/fft/fft_reference.h"
#include "tests/support/tiers.h"

namespace {

constexpr double kEps = DBL_EPSILON;
// Error bounds for a transform of n doubles from the input a, with the margin
// seen over many random inputs (worst ratios seen: 0.2 and 0.6):
//   max |err| <= 0.5 log2(n) eps sum|a|   and   max |err| <= 1.0 log2(n) eps |a|_2.
constexpr double kCSum = 0.5;
constexpr double kCNorm = 1.0;

double bound(int n, const double* a) {
  const int lg = std::max(ref_log2(n), 1);
  return std::min(kCSum * lg * kEps * ref_sum_abs(a, n), kCNorm * lg * kEps * ref_norm2(a, n));
}

TEST(RealDft, MatchesNaiveDftBothDirections) {
  const uint64_t seed = 20240501;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  double worst = 0;
  for (int n = 2; n <= 4096; n *= 2) {
    const int reps = n <= 256 ? 20 : 3;
    for (int rep = 0; rep < reps; ++rep) {
      for (int sign : {+1, -1}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " sign " << sign << " rep " << rep);
        const std::vector<double> x = ref_random(n, rng);
        const std::vector<long double> want =
            sign > 0 ? ref_real_forward(n, x.data()) : ref_real_backward(n, x.data());
        Guarded g(x);
        real_dft(n, sign, g.data());
        ASSERT_TRUE(g.guards_intact());
        const double err = static_cast<double>(ref_max_err(g.data(), want));
        ASSERT_LE(err, bound(n, x.data()));
        worst = std::max(worst, err / (std::max(ref_log2(n), 1) * kEps * ref_norm2(x.data(), n)));
      }
    }
  }
  RecordProperty("worst_err_over_log2n_eps_norm2", std::to_string(worst));
}

TEST(RealDft, RmsErrorWithinBoundOnEveryPath) {
  // Relative rms error against the long-double DFT, in units of 2^-53:
  //   sqrt(sum (got - exact)^2 / sum exact^2) / 2^-53 <= 0.8 sqrt(log2 n),
  // over 6 random inputs per size and direction, on every code path the
  // machine has.  Seen: at most 0.73 sqrt(log2 n); the factors of the earlier
  // recurrence (restarts by angle addition and the triple-angle formula,
  // values carried over whole runs) gave 0.82 to 0.93, over the bound in 10
  // of these 12 cases.
  constexpr double kUnit = DBL_EPSILON / 2;
  constexpr double kC = 0.8;
  const uint64_t seed = 20250115;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  double worst = 0;
  for (CpuTier tier : machine_tiers()) {
    for (int n : {1024, 2048, 4096}) {
      for (int sign : {+1, -1}) {
        SCOPED_TRACE(testing::Message() << cpu_tier_name(tier) << " n " << n << " sign " << sign);
        long double err2 = 0, ref2 = 0;
        for (int rep = 0; rep < 6; ++rep) {
          const std::vector<double> x = ref_random(n, rng);
          const std::vector<long double> want =
              sign > 0 ? ref_real_forward(n, x.data()) : ref_real_backward(n, x.data());
          std::vector<double> a = x;
          run_tier(tier);
          real_dft(n, sign, a.data());
          run_tier(cpu_tier_best());
          for (int i = 0; i < n; ++i) {
            const long double d = a[i] - want[i];
            err2 += d * d;
            ref2 += want[i] * want[i];
          }
        }
        const double rms = static_cast<double>(sqrtl(err2 / ref2)) / kUnit;
        const double ratio = rms / std::sqrt(static_cast<double>(ref_log2(n)));
        worst = std::max(worst, ratio);
        EXPECT_LE(ratio, kC) << "rms error " << rms << " x 2^-53";
      }
    }
  }
  RecordProperty("worst_rms_err_over_sqrt_log2n_units", std::to_string(worst));
}

TEST(RealDft, ClosedFormsOfTwoAndFour) {
  // Small integers: every sum is exact.
  double a2[2] = {3, 5};
  real_dft(2, 1, a2);
  EXPECT_EQ(a2[0], 8);
  EXPECT_EQ(a2[1], -2);
  real_dft(2, -1, a2);  // ((8 + -2)/2, (8 - -2)/2): (n/2) a with n/2 = 1
  EXPECT_EQ(a2[0], 3);
  EXPECT_EQ(a2[1], 5);

  double a4[4] = {1, 2, 4, 8};
  real_dft(4, 1, a4);
  EXPECT_EQ(a4[0], 1 + 2 + 4 + 8);
  EXPECT_EQ(a4[1], 1 - 2 + 4 - 8);
  EXPECT_EQ(a4[2], 1 - 4);
  EXPECT_EQ(a4[3], 2 - 8);
  real_dft(4, -1, a4);
  EXPECT_EQ(a4[0], 2 * 1);
  EXPECT_EQ(a4[1], 2 * 2);
  EXPECT_EQ(a4[2], 2 * 4);
  EXPECT_EQ(a4[3], 2 * 8);
}

TEST(RealDft, EightUsesOnePairWithSinSquaredTwiddle) {
  // n = 8: the pass handles only pair 1 (positions 2,3 and 6,7) with
  // wr = sin^2(pi/8), wi = sin(pi/8) cos(pi/8).
  const uint64_t seed = 77;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int dir : {+1, -1}) {
    const std::vector<double> z = ref_random(8, rng);
    std::vector<double> a = z;
    if (dir > 0)
      real_post_forward(8, a.data());
    else
      real_pre_backward(8, a.data());
    const long double s = sinl(3.141592653589793238462643383279502884L / 8);
    const long double wr = s * s, wi = dir * s * sqrtl(1 - s * s);
    const long double xr = (long double)z[2] - z[6], xi = (long double)z[3] + z[7];
    const long double yr = wr * xr - wi * xi, yi = wr * xi + wi * xr;
    const long double want[8] = {z[0], z[1], z[2] - yr, z[3] - yi, z[4], z[5], z[6] + yr, z[7] - yi};
    for (int i : {0, 1, 4, 5}) EXPECT_EQ(a[i], z[i]) << "position " << i;
    EXPECT_LE(ref_max_err(a.data(), want, 8), 4 * kEps);
  }
}

TEST(RealDft, ImpulsesAtZeroAndOne) {
  for (int n = 2; n <= 1 << 14; n *= 2) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    // Impulse at 0: R[k] = 1, I[k] = 0.  Only sums with zero and products by
    // an exact 1 occur, so the spectrum is exact.
    std::vector<double> a(n, 0.0);
    a[0] = 1;
    real_dft(n, 1, a.data());
    ASSERT_EQ(a[0], 1);
    ASSERT_EQ(a[1], 1);
    for (int k = 1; k < n / 2; ++k) {
      ASSERT_EQ(a[2 * k], 1) << k;
      ASSERT_EQ(a[2 * k + 1], 0) << k;
    }
    // Impulse at 1: R[k] = cos(2 pi k/n), I[k] = +sin(2 pi k/n).
    std::vector<double> b(n, 0.0);
    b[1] = 1;
    real_dft(n, 1, b.data());
    std::vector<long double> want(n);
    const long double pi = 3.141592653589793238462643383279502884L;
    want[0] = 1;
    want[1] = -1;
    for (int k = 1; k < n / 2; ++k) {
      want[2 * k] = cosl(2 * pi * k / n);
      want[2 * k + 1] = sinl(2 * pi * k / n);
    }
    ASSERT_LE(ref_max_err(b.data(), want), 2 * ref_log2(n) * kEps);
  }
}

TEST(RealDft, PairPassesLeaveMiddleAndEndsAlone) {
  const uint64_t seed = 99;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int n = 8; n <= 1 << 12; n *= 2) {
    for (int dir : {+1, -1}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " dir " << dir);
      const std::vector<double> z = ref_random(n, rng);
      Guarded g(z);
      if (dir > 0)
        real_post_forward(n, g.data());
      else
        real_pre_backward(n, g.data());
      ASSERT_TRUE(g.guards_intact());
      for (int i : {0, 1, n / 2, n / 2 + 1}) EXPECT_EQ(g.data()[i], z[i]) << "position " << i;
    }
  }
}

TEST(RealDft, PairPassesMatchExactTwiddlesAcrossRestarts) {
  // Each pair against its formula with the twiddle in long double; n = 2^14
  // restarts the recurrence 15 times, so a wrong restart point shows.  Every
  // code path the machine has: the wide passes walk their twiddles otherwise.
  struct Passes {
    const char* name;
    void (*forward)(int, double*);
    void (*backward)(int, double*);
  };
  std::vector<Passes> paths = {{"portable", real_post_forward, real_pre_backward}};
  if constexpr (cpu_tier_built(CPU_TIER_AVX2)) {
    if (cpu_tier_runs(CPU_TIER_AVX2)) paths.push_back({"avx2", real_post_forward_avx2, real_pre_backward_avx2});
  }
  if constexpr (cpu_tier_built(CPU_TIER_AVX512)) {
    if (cpu_tier_runs(CPU_TIER_AVX512))
      paths.push_back({"avx512", real_post_forward_avx512, real_pre_backward_avx512});
  }
  const uint64_t seed = 4242;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  const long double pi = 3.141592653589793238462643383279502884L;
  double worst = 0;
  for (const Passes& path : paths)
  for (int n : {8, 16, 32, 64, 128, 256, 512, 1024, 1 << 14, 1 << 16}) {
    for (int dir : {+1, -1}) {
      SCOPED_TRACE(testing::Message() << path.name << " n " << n << " dir " << dir);
      const std::vector<double> z = ref_random(n, rng);
      std::vector<double> a = z;
      if (dir > 0)
        path.forward(n, a.data());
      else
        path.backward(n, a.data());
      std::vector<long double> want(z.begin(), z.end());
      for (int k = 1; k < n / 4; ++k) {
        const int p = 2 * k, q = n - 2 * k;
        const long double t = 2 * pi * k / n;
        const long double wr = 0.5L * (1 - sinl(t)), wi = dir * 0.5L * cosl(t);
        const long double xr = (long double)z[p] - z[q], xi = (long double)z[p + 1] + z[q + 1];
        const long double yr = wr * xr - wi * xi, yi = wr * xi + wi * xr;
        want[p] -= yr;
        want[p + 1] -= yi;
        want[q] += yr;
        want[q + 1] -= yi;
      }
      // Each output is z - y with |y| <= |x| and two rounded products per term.
      const double err = static_cast<double>(ref_max_err(a.data(), want));
      worst = std::max(worst, err / kEps);
      ASSERT_LE(err, 8 * kEps);
    }
  }
  RecordProperty("worst_pair_pass_err_in_eps", std::to_string(worst));
}

TEST(RealDft, PairPassStartValuesWithinAnUlp) {
  // cos(pi/n) and sin(pi/n), from which each pass derives its recurrence:
  // written out for the sizes the program runs, computed beyond them.  Each
  // against long double, on both sides of the written range.
  const long double pi = 3.141592653589793238462643383279502884L;
  auto ulp = [](long double x) {  // of the double nearest x > 0, from below
    const double d = static_cast<double>(x);
    return static_cast<long double>(d - std::nextafter(d, 0.0));
  };
  for (int lg = 2; lg <= 24; ++lg) {
    const int n = 1 << lg;
    SCOPED_TRACE(testing::Message() << "n " << n);
    const C2 v = sincos_pi_inv(n);
    const long double c = cosl(pi / n), s = sinl(pi / n);
    EXPECT_LE(fabsl(v[0] - c), ulp(c));
    EXPECT_LE(fabsl(v[1] - s), ulp(s));
  }
}

TEST(RealDft, SignZeroSelectsForward) {
  const uint64_t seed = 5;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int n : {2, 4, 8, 64, 1024}) {
    const std::vector<double> x = ref_random(n, rng);
    std::vector<double> a = x, b = x;
    real_dft(n, 0, a.data());
    real_dft(n, 1, b.data());
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), n * sizeof(double))) << "n " << n;
  }
}

TEST(RealDft, ForwardThenBackwardScalesByHalfN) {
  // Every size up to the largest product, 2^19 doubles.
  const uint64_t seed = 31337;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  double worst = 0;
  for (int n = 2; n <= 1 << 19; n *= 2) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    const std::vector<double> x = ref_random(n, rng);
    Guarded g(x);
    real_dft(n, 1, g.data());
    real_dft(n, -1, g.data());
    ASSERT_TRUE(g.guards_intact());
    double err = 0;
    const double scale = 2.0 / n;  // exact: n is a power of two
    for (int i = 0; i < n; ++i) err = std::max(err, std::fabs(g.data()[i] * scale - x[i]));
    // Relative to the largest input (1): a few eps per level.
    const double ratio = err / (std::max(ref_log2(n), 1) * kEps);
    worst = std::max(worst, ratio);
    ASSERT_LE(ratio, 2.0);
  }
  RecordProperty("worst_roundtrip_err_over_log2n_eps", std::to_string(worst));
}

TEST(RealDft, UpperIsTheForwardTransformOfAZeroFirstHalf) {
  // real_dft_upper with NaN in a[0 .. n/2), which it takes as zero, on every
  // tier and every size up to the largest product, 2^19 doubles: the walk's
  // shapes (kernels alone up to 32, one stage and leaf to 512, the tree from
  // 1024, chains of tree stages from 4096, recurrence restarts from 2^11).  It
  // must give real_dft(n, 1)'s doubles on the zeros (no input here is -0) and
  // lie within the DFT bound of the long-double transform up to 4096.  Upper
  // halves of uniform doubles and of limbs below 100000.
  const uint64_t seed = 20261224;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  on_every_tier([&] {
    std::mt19937_64 rng(seed);
    for (int n = 2; n <= 1 << 19; n *= 2) {
      for (int shape = 0; shape < 2; ++shape) {
        SCOPED_TRACE(testing::Message() << "n " << n << (shape == 0 ? " uniform" : " limbs"));
        std::vector<double> x = ref_random(n, rng);
        for (int i = 0; i < n / 2; ++i) x[i] = 0;
        if (shape == 1)
          for (int i = n / 2; i < n; ++i) x[i] = static_cast<double>(rng() % 100000);
        std::vector<double> want = x;
        real_dft(n, 1, want.data());
        Guarded g(x);
        std::fill(g.data(), g.data() + n / 2, std::nan(""));  // taken as zero, whatever it holds
        real_dft_upper(n, g.data());
        ASSERT_TRUE(g.guards_intact());
        const std::vector<double> got = g.block();
        for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], want[i]) << "element " << i;
        if (n <= 4096) {
          const std::vector<long double> exact = ref_real_forward(n, x.data());
          // Limbs have a large mean, for which only the sum form of the bound holds.
          const double limit = shape == 0 ? bound(n, x.data())
                                          : kCSum * std::max(ref_log2(n), 1) * kEps * ref_sum_abs(x.data(), n);
          ASSERT_LE(static_cast<double>(ref_max_err(got.data(), exact)), limit);
        }
      }
    }
  });
}

}  // namespace
