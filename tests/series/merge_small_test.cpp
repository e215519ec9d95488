// SPDX-License-Identifier: MIT
// exact_levels_merge_small, one to three levels at once: against the levels
// merged one by one (exact_level_merge, then divide_pairs_small) on the leaves
// of the program's three arguments, record for record; and against GMP on
// random nodes, all-99999 records among them, with and without divisors.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "series/series_internal.h"
#include "tests/support/oracle.h"

namespace {

constexpr int DIVISORS[EXACT_LEVELS_SMALL_MAX] = {3, 35, 143};
constexpr int NO_DIVISORS[EXACT_LEVELS_SMALL_MAX] = {1, 1, 1};

// Runs exact_levels_merge_small on list (count nodes) as the driver places
// it: the output from the front of an area, the input at its end, the words
// after the input a sentinel.  Returns the output list.
std::vector<ExactNum> merged_in_place(const std::vector<std::vector<ExactNum>>& R, const int* divisor, int levels,
                                      const std::vector<ExactNum>& list, int count) {
  const size_t room = 2 * list.size() + 64;
  std::vector<ExactNum> area(room + list.size() + 8, -7);
  std::copy(list.begin(), list.end(), area.begin() + (ptrdiff_t)room);
  const ExactNum* Rs[EXACT_LEVELS_SMALL_MAX];
  for (int l = 0; l < levels; l++) Rs[l] = R[l].data();
  const ExactNum* end = exact_levels_merge_small(area.data(), Rs, divisor, levels, area.data() + room, count);
  for (size_t i = room + list.size(); i < area.size(); i++) EXPECT_EQ(area[i], -7) << "written past the input";
  return std::vector<ExactNum>((const ExactNum*)area.data(), end);
}

TEST(ExactLevelsMergeSmall, TheLeavesOfTheThreeArgumentsAsLevelByLevel) {
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  for (const auto& [x, d] : {std::pair{10, 262144}, std::pair{239, 110224}, std::pair{515, 96672}}) {
    std::vector<ExactNum> area(1 + 4 + 8 * (size_t)d);
    const ExactNum* end = gen_leaf_terms(area.data(), x, d);
    std::vector<ExactNum> power(area.begin(), area.begin() + area[0] + 1);
    const std::vector<ExactNum> leaves(area.begin() + area[0] + 1, area.begin() + (end - area.data()));
    // The level-by-level lists: level l from level l - 1 with R = x^(2^(l+1)).
    std::vector<std::vector<ExactNum>> R;
    std::vector<ExactNum> list = leaves;
    int k = d;
    for (int levels = 1; levels <= EXACT_LEVELS_SMALL_MAX; levels++) {
      SCOPED_TRACE(testing::Message() << "x " << x << ", " << levels << " levels");
      power.resize(2 * power[0] + 2);
      exact_square(power.data(), power.data(), power[0], 2 * power[0], scratch.data());
      power.resize(power[0] + 1);
      R.push_back(power);
      std::vector<ExactNum> next(list.size() * 2 + 64);
      ExactNum* e = exact_level_merge(next.data(), power.data(), list.data(), k, scratch.data());
      e = divide_pairs_small(next.data(), next.data(), k, DIVISORS[levels - 1]);
      next.resize((size_t)(e - next.data()));
      list = next;
      k /= 2;
      const std::vector<ExactNum> got = merged_in_place(R, DIVISORS, levels, leaves, d);
      ASSERT_EQ(got.size(), list.size()) << "end of the list";
      for (size_t i = 0; i < list.size(); i++) ASSERT_EQ(got[i], list[i]) << "word " << i;
    }
  }
}

// A record of n limbs at the end of v: random, the leading limb non-zero, or
// all 99999 when nines.
void push_record(std::vector<ExactNum>& v, std::mt19937_64& rng, int n, bool nines) {
  v.push_back(n);
  for (int i = 0; i < n; i++)
    v.push_back(nines ? 99999 : i == 0 ? 1 + (int32_t)(rng() % 99999) : (int32_t)(rng() % 100000));
}

// The expected list by GMP: each group of 2^levels nodes merged level by level.
void gmp_subtree(const ExactNum** in, const std::vector<std::vector<ExactNum>>& R, const int* divisor, int level,
                 mpz_t t, mpz_t b) {
  if (level == 0) {
    mpz_from_exact(t, *in);
    *in += (*in)[0] + 1;
    mpz_from_exact(b, *in);
    *in += (*in)[0] + 1;
    return;
  }
  mpz_t tl, bl, tr, br, r;
  mpz_inits(tl, bl, tr, br, r, nullptr);
  gmp_subtree(in, R, divisor, level - 1, tl, bl);
  gmp_subtree(in, R, divisor, level - 1, tr, br);
  mpz_from_exact(r, R[level - 1].data());
  mpz_mul(t, r, tl);
  mpz_mul(t, t, br);
  mpz_addmul(t, tr, bl);
  mpz_mul(b, bl, br);
  ASSERT_TRUE(mpz_divisible_ui_p(b, (unsigned long)divisor[level - 1])) << "the case's divisors";
  mpz_divexact_ui(b, b, (unsigned long)divisor[level - 1]);
  mpz_clears(tl, bl, tr, br, r, nullptr);
}

TEST(ExactLevelsMergeSmall, RandomNodesAgainstGmp) {
  const unsigned seed = 0x6b78a02;
  std::printf("ExactLevelsMergeSmall.RandomNodesAgainstGmp seed %#x\n", seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  // The longest R of each level within the stated digit bound: 3, 5, 10 limbs.
  constexpr int R_MAX[EXACT_LEVELS_SMALL_MAX] = {3, 5, EXACT_LEVELS_SMALL_LIMBS};
  for (int levels = 1; levels <= EXACT_LEVELS_SMALL_MAX; levels++)
    for (const bool divided : {false, true})
      for (int groups : {1, 3, 40}) {
        SCOPED_TRACE(testing::Message() << levels << " levels, " << groups << " groups, "
                                        << (divided ? "divisors 3 35 143" : "no divisors"));
        const int* divisor = divided ? DIVISORS : NO_DIVISORS;
        std::vector<std::vector<ExactNum>> R(levels);
        for (int l = 0; l < levels; l++) push_record(R[l], rng, 1 + (int)(rng() % R_MAX[l]), rng() % 4 == 0);
        const int count = groups << levels;
        std::vector<ExactNum> list;
        for (int j = 0; j < count; j++) {
          push_record(list, rng, 1 + (int)(rng() % 3), rng() % 6 == 0);
          if (divided) {
            // Denominators that are multiples of 3 5 7 11 13 = 15015 and below 10^15, so that
            // every level's divisor divides its denominators.
            const uint64_t b = 15015 * (1 + rng() % 66600066600ull);
            mpz_t z;
            mpz_init_set_ui(z, (unsigned long)b);
            std::vector<ExactNum> rec(8);
            rec.resize((size_t)(exact_from_mpz(rec.data(), z) - rec.data()));
            list.insert(list.end(), rec.begin(), rec.end());
            mpz_clear(z);
          } else {
            push_record(list, rng, 1 + (int)(rng() % 3), rng() % 6 == 0);
          }
        }
        std::vector<ExactNum> want(list.size() * 4 + 64);
        ExactNum* w = want.data();
        const ExactNum* in = list.data();
        mpz_t t, b;
        mpz_inits(t, b, nullptr);
        for (int g = 0; g < groups; g++) {
          gmp_subtree(&in, R, divisor, levels, t, b);
          w = exact_from_mpz(w, t);
          w = exact_from_mpz(w, b);
        }
        mpz_clears(t, b, nullptr);
        want.resize((size_t)(w - want.data()));
        const std::vector<ExactNum> got = merged_in_place(R, divisor, levels, list, count);
        ASSERT_EQ(got.size(), want.size()) << "end of the list";
        for (size_t i = 0; i < want.size(); i++) ASSERT_EQ(got[i], want[i]) << "word " << i;
      }
}

}  // namespace
