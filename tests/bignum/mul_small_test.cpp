// SPDX-License-Identifier: MIT
// trunc_mul_small and trunc_mul_small_grow against GMP and the hand-worked cases.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bignum/bignum.h"
#include "tests/support/oracle.h"

namespace {

TEST(TruncMulSmall, HandWorkedCases) {
  struct C {
    std::vector<int16_t> p;
    int m;
    std::vector<int16_t> want;
  };
  const C cases[] = {
      {{0, 5000}, 3, {1, 5000}},         // carry into place 0
      {{5000, 0}, 3, {5000, 0}},         // the carry out of place 0 is lost
      {{1234, 5678}, 8240, {2838, 6720}},
      {{9999, 9999, 9999}, 10000, {9999, 9999, 0}},
      {{7}, 1, {7}},
  };
  for (const C& c : cases) {
    std::vector<int16_t> p = c.p;
    trunc_mul_small(p.data(), c.m, static_cast<int>(p.size()) - 1);
    EXPECT_EQ(p, c.want) << "m " << c.m;
  }
}

TEST(TruncMulSmall, FixedLengthProductModuloTheBase) {
  // places 0 .. hi := P * m mod 10000^(hi + 1); the place after hi is untouched.
  const uint64_t seed = 0x6b78501;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int hi : {0, 1, 5, 100, TRUNC_CAP})
    for (int m : {1, 2, 320, 956, 8240, 9999, 10000, 19437, 214748})  // 214748: the largest m
      for (Shape sh : {Shape::Random, Shape::Nines, Shape::ZeroRuns}) {
        if (hi == TRUNC_CAP && (sh != Shape::Random || (m != 8240 && m != 10000))) continue;
        SCOPED_TRACE(testing::Message() << "hi " << hi << " m " << m << " " << shape_name(sh));
        const std::vector<int32_t> limbs = make_limbs(rng, hi + 1, 10000, sh);
        std::vector<int16_t> p(limbs.begin(), limbs.end());
        p.push_back(kPattern16);
        Mpz x, mod;
        mpz_from_limbs16(x, p.data(), hi + 1);
        mpz_mul_ui(x, x, m);
        mpz_ui_pow_ui(mod, 10000, hi + 1);
        mpz_mod(x, x, mod);
        mpz_add(x, x, mod);  // keep leading zero places: one extra leading 1
        std::vector<int16_t> want = limbs16_of(x);
        want.erase(want.begin());
        trunc_mul_small(p.data(), m, hi);
        ASSERT_TRUE(limbs_equal(p.data(), want.data(), hi + 1));
        ASSERT_EQ(p[hi + 1], kPattern16);
      }
}

TEST(TruncMulSmallGrow, HandWorkedCases) {
  // (5000, 0, 7) * 3 = (1, 5000, 0, 21): length 3 -> 4, the 21 is dropped.
  std::vector<int16_t> r = trunc_record({5000, 0, 7}, 3, 3);
  trunc_mul_small_grow(r.data(), 3, 3);
  EXPECT_EQ(trunc_len_get(r.data()), 4);
  EXPECT_EQ(r, trunc_record({1, 5000, 0}, 4, 3));
  // No growth: (1234, 1) * 2.
  r = trunc_record({1234, 1}, -5, 2);
  trunc_mul_small_grow(r.data(), 2, 2);
  EXPECT_EQ(r, trunc_record({2468, 2}, -5, 2));
  // Two places: 9999 9999 * 19437 = 1 9436 9998 0563; the carry out of
  // limb 1 is 19436, filling both overflow places.
  r = trunc_record({9999, 9999}, 10, 2);
  trunc_mul_small_grow(r.data(), 19437, 2);
  EXPECT_EQ(r, trunc_record({1, 9436}, 12, 2));
}

TEST(TruncMulSmallGrow, GrowthByZeroOneOrTwoAgainstGmp) {
  // rec := the leading count limbs of rec * m, the length word grown by the
  // number of limbs the product gained.  The three factors of the divisor
  // product, applied one after the other as the program does, and others.
  const uint64_t seed = 0x6b78502;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  int grown[3] = {0, 0, 0};
  for (int count : {2, 3, 10, 1000, TRUNC_CAP})
    for (int lead : {0, 1, 5, 9999})
      for (Shape sh : {Shape::Random, Shape::Nines}) {
        if (count == TRUNC_CAP && ((lead != 0 && lead != 9999) || sh != Shape::Random)) continue;
        SCOPED_TRACE(testing::Message() << "count " << count << " lead " << lead << " " << shape_name(sh));
        std::vector<int32_t> limbs = make_limbs(rng, count, 10000, sh);
        if (lead) limbs[0] = lead;
        int32_t len = 400000;
        std::vector<int16_t> r = trunc_record(limbs, len, count);
        for (int m : {19437, 1495, 3451, 2, 10000}) {
          SCOPED_TRACE(testing::Message() << "m " << m);
          Mpz x;
          mpz_from_limbs16(x, r.data() + 2, count);
          mpz_mul_ui(x, x, m);
          std::vector<int16_t> want = limbs16_of(x);
          const int g = static_cast<int>(want.size()) - count;
          ASSERT_TRUE(g >= 0 && g <= 2);
          ++grown[g];
          trunc_mul_small_grow(r.data(), m, count);
          len += g;
          ASSERT_EQ(trunc_len_get(r.data()), len);
          ASSERT_TRUE(limbs_equal(r.data() + 2, want.data(), count));
          ASSERT_EQ(r[count + 2], kPattern16);
        }
      }
  EXPECT_GT(grown[0], 0);
  EXPECT_GT(grown[1], 0);
  EXPECT_GT(grown[2], 0);
}

}  // namespace
