// SPDX-License-Identifier: MIT
// exact_level_merge_small against exact_level_merge then divide_pairs_small:
// the same words, record for record, on the leaves of the program's three
// arguments (every leaf of each) and on random nodes of one to three limbs,
// odd and even counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "series/series_internal.h"

namespace {

// Runs both on the list in (count nodes) with R; expects the same list.
void expect_same_level(const std::vector<ExactNum>& Rrec, const std::vector<ExactNum>& list, int count,
                       int divisor, std::vector<double>& scratch) {
  // The output from the front, the input at the end, as the driver places them.
  const size_t room = list.size() * 2 + 64;
  std::vector<ExactNum> a(room + list.size(), -7), b(room + list.size(), -7);
  std::copy(list.begin(), list.end(), a.begin() + room);
  std::copy(list.begin(), list.end(), b.begin() + room);
  ExactNum* end_a = exact_level_merge(a.data(), Rrec.data(), a.data() + room, count, scratch.data());
  if (divisor != 1) end_a = divide_pairs_small(a.data(), a.data(), count, divisor);
  if (count & 1) end_a = a.data() + exact_list_size(a.data(), count + 1, TRUNC_CAP);
  const ExactNum* end_b = exact_level_merge_small(b.data(), Rrec.data(), b.data() + room, count, divisor);
  ASSERT_EQ(end_b - b.data(), end_a - a.data()) << "end of the list";
  for (ptrdiff_t i = 0; i < end_a - a.data(); i++) ASSERT_EQ(b[i], a[i]) << "word " << i;
}

TEST(ExactLevelMergeSmall, TheLeavesOfTheThreeArguments) {
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  for (const auto& [x, d] : {std::pair{10, 262144}, std::pair{239, 110224}, std::pair{515, 96672}}) {
    SCOPED_TRACE(testing::Message() << "x " << x);
    std::vector<ExactNum> area(1 + 4 + 8 * (size_t)d);
    const ExactNum* end = gen_leaf_terms(area.data(), x, d);
    std::vector<ExactNum> R(area.begin(), area.begin() + area[0] + 1);
    R.resize(2 * R[0] + 2);
    exact_square(R.data(), R.data(), R[0], 2 * R[0], scratch.data());  // x^4, as level 1 uses it
    const std::vector<ExactNum> list(area.begin() + area[0] + 1, area.begin() + (end - area.data()));
    expect_same_level(R, list, d, 3, scratch);
  }
}

TEST(ExactLevelMergeSmall, RandomNodesOfOneToThreeLimbs) {
  const unsigned seed = 0x6b78a01;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  // A record of n limbs, the leading one non-zero (all 99999s now and then).
  const auto record = [&](std::vector<ExactNum>& v, int n) {
    v.push_back(n);
    const bool nines = rng() % 8 == 0;
    for (int i = 0; i < n; i++)
      v.push_back(nines ? 99999 : i == 0 ? 1 + (int32_t)(rng() % 99999) : (int32_t)(rng() % 100000));
  };
  for (int count : {1, 2, 3, 16, 17, 1000}) {
    for (int rl = 1; rl <= 3; rl++) {
      SCOPED_TRACE(testing::Message() << "count " << count << ", R of " << rl << " limbs");
      std::vector<ExactNum> R, list;
      // R T_L B_R below 10^35 < 2^128: numerators of up to 3 limbs with R of
      // up to 2, denominators of up to 3 with R of 1.
      const int t_max = rl == 3 ? 2 : 3, b_max = rl == 1 ? 3 : 2;
      record(R, rl);
      const auto value = [](const ExactNum* r) {
        unsigned __int128 v = 0;
        for (int i = 1; i <= r[0]; i++) v = v * 100000 + (unsigned)r[i];
        return v;
      };
      for (int i = 0; i < count; i += 2) {
        std::vector<ExactNum> left, right;
        record(left, 1 + (int)(rng() % t_max));
        record(left, 1 + (int)(rng() % b_max));
        if (i + 1 == count) {
          list.insert(list.end(), left.begin(), left.end());
          break;
        }
        record(right, 1 + (int)(rng() % t_max));
        record(right, 1 + (int)(rng() % b_max));
        // A merge needs R T_L B_R >= T_R B_L; with the nodes the other way
        // round it holds when it fails this way (R >= 1).
        const ExactNum *TL = left.data(), *BL = TL + TL[0] + 1, *TR = right.data(), *BR = TR + TR[0] + 1;
        if (value(R.data()) * value(TL) * value(BR) < value(TR) * value(BL)) std::swap(left, right);
        list.insert(list.end(), left.begin(), left.end());
        list.insert(list.end(), right.begin(), right.end());
      }
      expect_same_level(R, list, count, 1, scratch);
    }
  }
}

}  // namespace
