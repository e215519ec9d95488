// SPDX-License-Identifier: MIT
// Every tier the machine has, on the same inputs: real_dft on each tier (the
// process-wide switch of fft/cpu_tier.h) against each other and against the
// long-double DFT, and the wide routines the wide tiers' real_dft runs against
// their portable twins.  The wide paths fuse their complex products and
// factor recurrences (one rounding instead of two) and walk the pair-pass
// twiddles two pairs at a time, so they agree with the portable one to
// rounding only.  Each stays within about log2(s) eps times the rms of the
// output from the exact values, so they differ by at most twice that (0.82
// seen).  A twin with a wrong index, lane or sign is off by the size of the
// values, far beyond that.  Twins without products (the bit reversals) still
// do exactly the portable operations and must agree bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fft/cpu_tier.h"
#include "fft/fft.h"
#include "fft/fft_internal.h"
#include "tests/fft/fft_reference.h"
#include "tests/support/tiers.h"

namespace {

constexpr double kEps = DBL_EPSILON;

// The same bound as the real-DFT tests: max |err| <= min(0.5 log2 n eps sum|a|, log2 n eps |a|_2).
double bound(int n, const double* a) {
  const int lg = std::max(ref_log2(n), 1);
  return std::min(0.5 * lg * kEps * ref_sum_abs(a, n), 1.0 * lg * kEps * ref_norm2(a, n));
}

// Runs real_dft(n, sign) on x on `tier`.
std::vector<double> run_real_dft(const std::vector<double>& x, int sign, CpuTier tier) {
  run_tier(tier);
  Guarded g(x);
  real_dft(static_cast<int>(x.size()), sign, g.data());
  run_tier(cpu_tier_best());
  EXPECT_TRUE(g.guards_intact());
  return g.block();
}

// max |wide - port| in units of log2(s) eps rms(port), s = the number of doubles.
double path_distance(const std::vector<double>& wide, const std::vector<double>& port) {
  double d = 0, sq = 0;
  for (size_t i = 0; i < port.size(); ++i) {
    d = std::max(d, std::fabs(wide[i] - port[i]));
    sq += port[i] * port[i];
  }
  const double rms = std::sqrt(sq / port.size());
  const int lg = std::max(ref_log2(static_cast<int>(port.size())), 1);
  return d == 0 ? 0 : d / (lg * kEps * rms);
}

TEST(Paths, RealDftAgreesOnEveryPathAndWithinTheDftBound) {
  const std::vector<CpuTier> tiers = machine_tiers();
  if (tiers.size() < 2) GTEST_SKIP() << "this machine runs the portable tier only";
  const uint64_t seed = 9001;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  double worst = 0;
  for (int n = 2; n <= 1 << 19; n *= 2) {
    for (int sign : {+1, -1}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " sign " << sign);
      const std::vector<double> x = ref_random(n, rng);
      const std::vector<double> port = run_real_dft(x, sign, CPU_TIER_PORTABLE);
      std::vector<long double> want;
      if (n <= 4096) {
        want = sign > 0 ? ref_real_forward(n, x.data()) : ref_real_backward(n, x.data());
        ASSERT_LE(static_cast<double>(ref_max_err(port.data(), want)), bound(n, x.data()));
      }
      for (CpuTier tier : tiers) {
        if (tier == CPU_TIER_PORTABLE) continue;
        SCOPED_TRACE(cpu_tier_name(tier));
        const std::vector<double> wide = run_real_dft(x, sign, tier);
        const double dist = path_distance(wide, port);
        worst = std::max(worst, dist);
        ASSERT_LE(dist, 2.0);
        if (n <= 4096) {
          ASSERT_LE(static_cast<double>(ref_max_err(wide.data(), want)), bound(n, x.data()));
        }
      }
    }
  }
  RecordProperty("worst_path_distance", std::to_string(worst));
}

TEST(Paths, WideTiersAgreeToRounding) {
  // The avx512 tier's complex transforms hold four values a register in
  // their stages and advance each lane's factor sequence four indices a step,
  // the avx2 tier's two and two: the same factors to rounding, not the same
  // doubles.  Each is held to the portable tier and the long-double DFT
  // above; here to each other, every size to 2^19, both directions, and the
  // forward transform of a zero first half.  A wrong lane, mirror or factor
  // order shows as a difference of the size of the values.
  if constexpr (cpu_tier_built(CPU_TIER_AVX2) && cpu_tier_built(CPU_TIER_AVX512)) {
    if (!cpu_tier_runs(CPU_TIER_AVX2) || !cpu_tier_runs(CPU_TIER_AVX512))
      GTEST_SKIP() << "this machine does not run both wide tiers";
    struct Pair {
      const char* name;
      void (*avx2)(int, double*);
      void (*avx512)(int, double*);
    };
    const Pair pairs[] = {{"cfft_forward", cfft_forward_avx2, cfft_forward_avx512},
                          {"cfft_backward", cfft_backward_avx2, cfft_backward_avx512},
                          {"cfft_forward_upper", cfft_forward_upper_avx2, cfft_forward_upper_avx512}};
    const uint64_t seed = 9004;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    double worst = 0;
    for (const Pair& p : pairs) {
      for (int n = 4; n <= 1 << 19; n *= 2) {
        SCOPED_TRACE(testing::Message() << p.name << " n " << n);
        const std::vector<double> x = ref_random(n, rng);
        std::vector<double> a = x, b = x;
        p.avx2(n, a.data());
        p.avx512(n, b.data());
        const double dist = path_distance(b, a);
        worst = std::max(worst, dist);
        ASSERT_LE(dist, 2.0);
      }
    }
    RecordProperty("worst_wide_distance", std::to_string(worst));
  } else {
    GTEST_SKIP() << "this build lacks a wide tier";
  }
}

TEST(Paths, ForwardUpperTakesTheFirstHalfAsZero) {
  // cfft_forward_upper on each tier, with NaN in the first half: the doubles
  // of cfft_forward on zeros there.  It must not read that half where the
  // first stage has recurrence factors (more than 128 doubles on the portable
  // tier, 256 on the wide ones) and clear it below.  Every size to 2^19.
  struct Path {
    const char* name;
    void (*forward)(int, double*);
    void (*upper)(int, double*);
  };
  std::vector<Path> paths = {{"portable", cfft_forward, cfft_forward_upper}};
  if constexpr (cpu_tier_built(CPU_TIER_AVX2)) {
    if (cpu_tier_runs(CPU_TIER_AVX2)) paths.push_back({"avx2", cfft_forward_avx2, cfft_forward_upper_avx2});
  }
  if constexpr (cpu_tier_built(CPU_TIER_AVX512)) {
    if (cpu_tier_runs(CPU_TIER_AVX512)) paths.push_back({"avx512", cfft_forward_avx512, cfft_forward_upper_avx512});
  }
  const uint64_t seed = 9003;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (const Path& p : paths) {
    for (int n = 4; n <= 1 << 19; n *= 2) {
      SCOPED_TRACE(testing::Message() << p.name << " n " << n);
      std::vector<double> x = ref_random(n, rng);
      std::fill(x.begin(), x.begin() + n / 2, 0.0);
      Guarded want(x), got(x);
      p.forward(n, want.data());
      std::fill(got.data(), got.data() + n / 2, std::nan(""));
      p.upper(n, got.data());
      ASSERT_TRUE(got.guards_intact());
      for (int i = 0; i < n; ++i) ASSERT_EQ(got.data()[i], want.data()[i]) << "element " << i;
    }
  }
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(Paths, WideRoutinesMatchTheirPortableTwins) {
  struct Twin {
    const char* name;
    void (*portable)(int, double*);
    void (*wide)(int, double*);
    int min_size, max_size;
    bool exact;  // no fused operation: bit for bit
  };
  // The entries real_dft and the wide walk call, up to 2^16 doubles: restarts
  // of every recurrence, odd and even log2 n, every leaf shape of the walk.
  // (The wide stages and kernels are inlined into the walk; they are tested
  // through the wide cfft_forward and cfft_backward.)  Each wide tier the
  // machine runs.
  std::vector<Twin> twins;
  if constexpr (cpu_tier_built(CPU_TIER_AVX2)) {
    if (cpu_tier_runs(CPU_TIER_AVX2))
      twins.insert(twins.end(), {
          {"post_forward avx2", real_post_forward, real_post_forward_avx2, 8, 1 << 16, false},
          {"pre_backward avx2", real_pre_backward, real_pre_backward_avx2, 8, 1 << 16, false},
          {"cfft_forward avx2", cfft_forward, cfft_forward_avx2, 4, 1 << 16, false},
          {"cfft_backward avx2", cfft_backward, cfft_backward_avx2, 4, 1 << 16, false},
          {"bitrev_swap avx2", bitrev_swap, bitrev_swap_avx2, 64, 1 << 16, true},
          {"bitrev_swap_conj avx2", bitrev_swap_conj, bitrev_swap_conj_avx2, 64, 1 << 16, true},
      });
  }
  if constexpr (cpu_tier_built(CPU_TIER_AVX512)) {
    if (cpu_tier_runs(CPU_TIER_AVX512))
      twins.insert(twins.end(), {
          {"post_forward avx512", real_post_forward, real_post_forward_avx512, 8, 1 << 16, false},
          {"pre_backward avx512", real_pre_backward, real_pre_backward_avx512, 8, 1 << 16, false},
          {"cfft_forward avx512", cfft_forward, cfft_forward_avx512, 4, 1 << 16, false},
          {"cfft_backward avx512", cfft_backward, cfft_backward_avx512, 4, 1 << 16, false},
          {"bitrev_swap avx512", bitrev_swap, bitrev_swap_avx512, 64, 1 << 16, true},
          {"bitrev_swap_conj avx512", bitrev_swap_conj, bitrev_swap_conj_avx512, 64, 1 << 16, true},
      });
  }
  if (twins.empty()) GTEST_SKIP() << "this machine runs the portable tier only";
  const uint64_t seed = 9002;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (const Twin& t : twins) {
    for (int s = t.min_size; s <= t.max_size; s *= 2) {
      for (int rep = 0; rep < (t.min_size == t.max_size ? 20 : 1); ++rep) {
        SCOPED_TRACE(testing::Message() << t.name << " size " << s << " rep " << rep);
        const std::vector<double> x = ref_random(s, rng);
        Guarded a(x), b(x);
        t.portable(s, a.data());
        t.wide(s, b.data());
        ASSERT_TRUE(b.guards_intact());
        if (t.exact)
          ASSERT_TRUE(same_bits(a.block(), b.block()));
        else
          ASSERT_LE(path_distance(b.block(), a.block()), 2.0);
      }
    }
  }
}

}  // namespace
