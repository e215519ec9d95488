// SPDX-License-Identifier: MIT
// Complex transforms against a long-double DFT, the leaf routines against the
// transforms they finish, and the tree walk's stage schedule.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fft/cfft_seams.h"
#include "fft/fft_internal.h"
#include "tests/fft/fft_reference.h"

namespace {

constexpr double kEps = DBL_EPSILON;

// Same bounds as for the real transform: with a the input of n doubles,
//   max |err| <= 0.5 log2(n) eps sum|a|   and   max |err| <= 1.0 log2(n) eps |a|_2.
double bound(int n, const double* a) {
  const int lg = ref_log2(n);
  return std::min(0.5 * lg * kEps * ref_sum_abs(a, n), 1.0 * lg * kEps * ref_norm2(a, n));
}

TEST(Cfft, MatchesNaiveDftBothDirections) {
  // Sizes 8..32: kernels only; 64, 128: cfft_leaf_small; 256, 512: one leaf;
  // 1024, 2048: first tree walks; 4096: prepare's second branch.
  const uint64_t seed = 3001;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  double worst = 0;
  for (int n = 4; n <= 4096; n *= 2) {
    const int reps = n <= 256 ? 20 : 3;
    for (int rep = 0; rep < reps; ++rep) {
      for (int sign : {+1, -1}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " sign " << sign << " rep " << rep);
        const std::vector<double> x = ref_random(n, rng);
        const std::vector<long double> want = ref_cdft(x.data(), n / 2, sign, 0);
        Guarded g(x);
        (sign > 0 ? cfft_forward : cfft_backward)(n, g.data());
        ASSERT_TRUE(g.guards_intact());
        const double err = static_cast<double>(ref_max_err(g.data(), want));
        ASSERT_LE(err, bound(n, x.data()));
        worst = std::max(worst, err / (ref_log2(n) * kEps * ref_norm2(x.data(), n)));
      }
    }
  }
  RecordProperty("worst_err_over_log2n_eps_norm2", std::to_string(worst));
}

TEST(Cfft, TwoPointsBothDirections) {
  for (auto fn : {cfft_forward, cfft_backward}) {
    double a[4] = {1, 2, 10, 20};
    fn(4, a);
    EXPECT_EQ(a[0], 11);
    EXPECT_EQ(a[1], 22);
    EXPECT_EQ(a[2], -9);
    EXPECT_EQ(a[3], -18);
  }
  double b[2] = {3, 4};  // n < 4: nothing
  cfft_forward(2, b);
  cfft_backward(2, b);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[1], 4);
}

TEST(Cfft, ForwardThenBackwardScalesByL) {
  const uint64_t seed = 3002;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int n = 4; n <= 1 << 18; n *= 2) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    const std::vector<double> x = ref_random(n, rng);
    std::vector<double> a = x;
    cfft_forward(n, a.data());
    cfft_backward(n, a.data());
    const double scale = 2.0 / n;
    double err = 0;
    for (int i = 0; i < n; ++i) err = std::max(err, std::fabs(a[i] * scale - x[i]));
    ASSERT_LE(err, 2 * ref_log2(n) * kEps);
  }
}

TEST(Cfft, LeafFinishesStagedBlock) {
  // Stage of the block's kind, then the leaf = the block's transform in
  // bit-reversed order; kind 0 (shifted) is reached only inside the tree.
  const uint64_t seed = 3003;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int m : {256, 512, 64, 128}) {
    for (int kind : {1, 0}) {
      if (m <= 128 && kind == 0) continue;  // the small leaf is plain only
      SCOPED_TRACE(testing::Message() << "m " << m << " kind " << kind);
      const std::vector<double> x = ref_random(m, rng);
      const std::vector<long double> want = ref_bitrev_order(ref_cdft(x.data(), m / 2, +1, kind == 0));
      Guarded g(x);
      if (kind == 1)
        cfft_stage_plain(m, g.data());
      else
        cfft_stage_shifted(m, g.data());
      if (m >= 256)
        cfft_leaf(m, kind, g.data());
      else
        cfft_leaf_small(m, g.data());
      ASSERT_TRUE(g.guards_intact());
      ASSERT_LE(ref_max_err(g.data(), want), bound(m, x.data()));
    }
  }
}

// ---- Tree walk ----

struct Stage {
  int start, size, kind;
};

// Every block of the recursive quarter split of [start, start + size) that is
// at least `m` doubles, with its kind (1 plain, 0 shifted).
void blocks_of(int start, int size, int kind, int m, std::vector<Stage>* out) {
  if (size < m) return;
  out->push_back({start, size, kind});
  const int owed[2][4] = {{1, 0, 1, 0}, {1, 0, 1, 1}};  // [parent kind][quarter]
  for (int qt = 0; qt < 4; ++qt) blocks_of(start + qt * size / 4, size / 4, owed[kind][qt], m, out);
}

TEST(Cfft, TreePrepareAppliesEveryStageEndingAtTheBlock) {
  // The k-th leaf block from the end, [j - m, j), needs the stages of all
  // blocks ending at j, largest first; the oracle finds them by splitting the
  // whole array top down.  n = 4096, k = 4 is the first chain of two sizes
  // (plain stages of 1024 and 256 doubles ending at 3072).
  const uint64_t seed = 3004;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  bool saw_4096_k4 = false;
  for (int n : {1024, 2048, 4096, 8192, 1 << 16}) {
    const int m = ref_log2(n) % 2 ? 512 : 256;
    std::vector<Stage> blocks;
    blocks_of(0, n, 1, m, &blocks);
    const std::vector<double> x = ref_random(n, rng);
    for (int k = 1, j = n - m; j > 0; ++k, j -= m) {
      SCOPED_TRACE(testing::Message() << "n " << n << " k " << k);
      std::vector<Stage> chain;
      for (const Stage& b : blocks)
        if (b.start + b.size == j) chain.push_back(b);
      std::sort(chain.begin(), chain.end(), [](const Stage& a, const Stage& b) { return a.size > b.size; });
      std::vector<double> got = x, want = x;
      const int kind = cfft_tree_prepare(m, j, k, got.data());
      for (const Stage& b : chain)
        (b.kind ? cfft_stage_plain : cfft_stage_shifted)(b.size, want.data() + b.start);
      ASSERT_EQ(kind, chain.back().kind);
      ASSERT_EQ(chain.back().size, m);
      ASSERT_EQ(0, std::memcmp(got.data(), want.data(), n * sizeof(double)));
      if (n == 4096 && k == 4) {
        saw_4096_k4 = true;
        ASSERT_EQ(chain.size(), 2u);
        EXPECT_EQ(chain[0].start, 2048);
        EXPECT_EQ(chain[0].size, 1024);
        EXPECT_EQ(chain[1].start, 2816);
        EXPECT_EQ(kind, 1);
      }
    }
  }
  EXPECT_TRUE(saw_4096_k4);
}

}  // namespace
