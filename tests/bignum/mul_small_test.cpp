// SPDX-License-Identifier: MIT
// trunc_mul_small and trunc_mul_small_grow against GMP and the hand-worked cases.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bignum/bignum.h"
#include "tests/support/oracle.h"
#include "tests/support/tiers.h"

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

// m as an mpz in two 32-bit halves (unsigned long is 32 bits on some targets).
void mpz_set_u64(Mpz& z, uint64_t m) {
  mpz_set_ui(z, static_cast<unsigned long>(m >> 32));
  mpz_mul_2exp(z, z, 32);
  mpz_add_ui(z, z, static_cast<unsigned long>(m & 0xffffffffu));
}

TEST(TruncMulSmallGrow, HandWorkedCases) {
  struct C {
    std::vector<int32_t> limbs;
    int32_t len;
    int64_t m;
    std::vector<int32_t> want;
    int32_t want_len;
  };
  const C cases[] = {
      // (5000, 0, 7) * 3 = (1, 5000, 0, 21): length 3 -> 4, the 21 is dropped.
      {{5000, 0, 7}, 3, 3, {1, 5000, 0}, 4},
      // No growth: (1234, 1) * 2.
      {{1234, 1}, -5, 2, {2468, 2}, -5},
      // 9999 9999 * 19437 = 1 9436 9998 0563: the carry out of limb 1 is 19436.
      {{9999, 9999}, 10, 19437, {1, 9436}, 12},
      // 9999 9999 9999 * (10000^3 - 1) = 9999 9999 9998 0000 0000 0001: three
      // places gained, every limb of the record replaced by the carry's.
      {{9999, 9999, 9999}, 0, 999999999999, {9999, 9999, 9998}, 3},
      // 1 * F = 1002 8024 5065 from a one-limb record: two places gained, only the
      // leading one stays.
      {{1}, 1, 100280245065, {1002}, 3},
      // 10000^2 exactly: two zero places enter below, the limbs move down two.
      {{4321, 7, 8, 9}, -3, 100000000, {4321, 7, 8, 9}, -1},
      // 10000^2 - 1 = 9999 9999: (5 0 0) * it = 4 9999 9995 0000 0000, two places.
      {{5, 0, 0}, 7, 99999999, {4, 9999, 9995}, 9},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(testing::Message() << "m " << c.m);
    const int count = static_cast<int>(c.limbs.size());
    std::vector<int16_t> r = trunc_record(c.limbs, c.len, count);
    trunc_mul_small_grow(r.data(), c.m, count);
    EXPECT_EQ(r, trunc_record(c.want, c.want_len, count));
  }
}

TEST(TruncMulSmallGrow, GrowthByZeroToThreeAgainstGmp) {
  // rec := the leading count limbs of rec * m, the length word grown by the
  // number of limbs the product gained.  The product of the divisors F the
  // program multiplies by, its three factors one after the other, the edges of
  // each growth and the largest m, on records of random limbs, all-9999 limbs
  // and the given leading limb, up to the cap.
  const uint64_t seed = 0x6b78502;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const int64_t ms[] = {19437, 1495, 3451, 100280245065, 2, 10000, 10001, 99999999, 100000000,
                        100000001, 999999999999, 1};
  on_every_tier([&] {
    std::mt19937_64 rng(seed);
    int grown[4] = {0, 0, 0, 0};
    for (int count : {1, 2, 3, 4, 10, 1000, TRUNC_CAP})
      for (int lead : {0, 1, 5, 9999})
        for (Shape sh : {Shape::Random, Shape::Nines}) {
          if (count == TRUNC_CAP && ((lead != 0 && lead != 9999) || sh != Shape::Random) &&
              !(lead == 0 && sh == Shape::Nines))
            continue;
          SCOPED_TRACE(testing::Message() << "count " << count << " lead " << lead << " " << shape_name(sh));
          std::vector<int32_t> limbs = make_limbs(rng, count, 10000, sh);
          if (lead) limbs[0] = lead;
          int32_t len = 400000;
          std::vector<int16_t> r = trunc_record(limbs, len, count);
          for (int64_t m : ms) {
            SCOPED_TRACE(testing::Message() << "m " << m);
            Mpz x, mz;
            mpz_from_limbs16(x, r.data() + 2, count);
            mpz_set_u64(mz, static_cast<uint64_t>(m));
            mpz_mul(x, x, mz);
            std::vector<int16_t> want = limbs16_of(x);
            const int g = static_cast<int>(want.size()) - count;
            ASSERT_TRUE(g >= 0 && g <= 3);
            ++grown[g];
            trunc_mul_small_grow(r.data(), m, count);
            len += g;
            ASSERT_EQ(trunc_len_get(r.data()), len);
            ASSERT_TRUE(limbs_equal(r.data() + 2, want.data(), count));
            ASSERT_EQ(r[count + 2], kPattern16);
          }
        }
    for (int g = 0; g < 4; ++g) EXPECT_GT(grown[g], 0) << "growth " << g;
  });
}

}  // namespace
