// SPDX-License-Identifier: MIT
// Leaf records, small-divisor reduction, list measuring and ipow.
#include <gmp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "series/series_internal.h"
#include "tests/support/oracle.h"

namespace {

// Base-100000 digits of v, most significant first.
std::vector<int32_t> limbs_of(int64_t v) {
  std::vector<int32_t> r;
  do {
    r.insert(r.begin(), (int32_t)(v % 100000));
    v /= 100000;
  } while (v > 0);
  return r;
}

std::vector<int32_t> record(const ExactNum* p) { return std::vector<int32_t>(p + 1, p + 1 + p[0]); }

TEST(GenLeafTerms, FirstRecordsOfTheThreeArguments) {
  struct Case {
    int x;
    std::vector<std::vector<int32_t>> records;  // power record, T_0, B_0, T_1, B_1
  };
  const Case cases[] = {
      {10, {{100}, {299}, {3}, {695}, {35}}},
      {239, {{57121}, {1, 71362}, {3}, {3, 99842}, {35}}},
      {515, {{2, 65225}, {7, 95674}, {3}, {18, 56570}, {35}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    std::vector<ExactNum> area(64, -7);
    gen_leaf_terms(area.data(), c.x, 2);
    const ExactNum* p = area.data();
    for (const auto& want : c.records) {
      EXPECT_EQ(record(p), want);
      p += p[0] + 1;
    }
    EXPECT_EQ(*p, -7) << "written past the last record";
  }
}

// Every record of the leaf list, for the program's counts, equals the base-100000
// digits of a_j = (4j+3)x^2 - (4j+1) and b_j = (4j+1)(4j+3) formed in 64-bit integers.
TEST(GenLeafTerms, WholeListsMatchTheClosedForms) {
  const struct {
    int x, d;
    int first_two_limb_t, first_three_limb_t;  // -1: never
  } cases[] = {{10, 262144, 252, -1}, {239, 110224, 0, 43767}, {515, 96672, 0, 9426}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    std::vector<ExactNum> area(1 + 2 + (size_t)c.d * 8, -7);
    gen_leaf_terms(area.data(), c.x, c.d);
    const ExactNum* p = area.data();
    const int64_t s = (int64_t)c.x * c.x;
    ASSERT_EQ(record(p), limbs_of(s));
    p += p[0] + 1;
    int two = -1, three = -1;
    for (int64_t j = 0; j < c.d; j++) {
      const int64_t a = (4 * j + 3) * s - (4 * j + 1), b = (4 * j + 1) * (4 * j + 3);
      if (record(p) != limbs_of(a)) FAIL() << "numerator j = " << j;
      if (p[0] == 2 && two < 0) two = (int)j;
      if (p[0] == 3 && three < 0) three = (int)j;
      p += p[0] + 1;
      if (record(p) != limbs_of(b)) FAIL() << "denominator j = " << j;
      p += p[0] + 1;
    }
    EXPECT_EQ(*p, -7);
    EXPECT_EQ(two, c.first_two_limb_t);
    EXPECT_EQ(three, c.first_three_limb_t);
  }
}

TEST(GenLeafTerms, DenominatorsAroundThreeLimbs) {
  std::vector<ExactNum> area(2 + 25001 * 8, 0);
  gen_leaf_terms(area.data(), 10, 25001);
  const ExactNum* p = area.data();
  p += p[0] + 1;
  std::vector<int32_t> b24999, b25000, b78, b79;
  for (int j = 0; j <= 25000; j++) {
    p += p[0] + 1;
    if (j == 78) b78 = record(p);
    if (j == 79) b79 = record(p);
    if (j == 24999) b24999 = record(p);
    if (j == 25000) b25000 = record(p);
    p += p[0] + 1;
  }
  EXPECT_EQ(b78, (std::vector<int32_t>{98595}));          // 313 * 315
  EXPECT_EQ(b79, (std::vector<int32_t>{1, 1123}));        // 317 * 319 = 101123
  EXPECT_EQ(b24999, (std::vector<int32_t>{99996, 3}));    // 9999600003
  EXPECT_EQ(b25000, (std::vector<int32_t>{1, 4, 3}));     // 10000400003
}

// x = 26000: a_j = (4j+3) 676000000 - (4j+1) reaches 10^15 at j = 369822.
TEST(GenLeafTermsDeathTest, NumeratorOfFifteenDigitsEndsTheRun) {
  std::vector<ExactNum> area(2 + 370000 * 8, 0);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        gen_leaf_terms(area.data(), 26000, 370000);
      },
      testing::ExitedWithCode(1), "^error2\n$");
  gen_leaf_terms(area.data(), 26000, 369822);  // the last leaf below 10^15 is written
  const ExactNum* p = area.data();
  p += p[0] + 1;
  for (int j = 0; j < 369821; j++) p += p[0] + 1 + p[p[0] + 1] + 1;
  EXPECT_EQ(exact_limbs(p), limbs_of(369821LL * 4 * 676000000 + 3 * 676000000LL - (4 * 369821LL + 1)));
  EXPECT_EQ(p[0], 3);
}

// ---- divide_pairs_small ----

TEST(DividePairsSmall, DropsALeadingZeroLimb) {
  // Node (7 | 12345), (2 | 1, 5) = 100005; 100005 / 3 = 33335 takes one limb.
  std::vector<ExactNum> list = {1, 12345, 2, 1, 5, -9};
  divide_pairs_small(list.data(), list.data(), 2, 3);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 12345);
  EXPECT_EQ(list[2], 1);
  EXPECT_EQ(list[3], 33335);
}

// Lists of nodes whose denominators are divisor * random, in place and to a
// separate list; the quotients against GMP, the numerators copied, the list
// compacted where a leading limb is dropped.
TEST(DividePairsSmall, RandomListsAgainstGmp) {
  const unsigned seed = 20240611;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  for (int divisor : {1, 2, 3, 35, 143, 7429, 899, 32767, 32768, 65536, 99999}) {  // 2^j: M = 2^63 + 1
    for (bool in_place : {true, false}) {
      SCOPED_TRACE(divisor);
      const int k = 12;  // 6 nodes
      std::vector<ExactNum> in;
      std::vector<std::vector<int32_t>> num, quot;
      mpz_t q, b;
      mpz_inits(q, b, nullptr);
      for (int i = 0; i < k / 2; i++) {
        int n = 1 + rng() % 6;
        std::vector<int32_t> t(n);
        for (auto& l : t) l = rng() % 100000;
        t[0] = 1 + rng() % 99999;
        // Quotient with a leading limb chosen to make the product's top limb
        // below the divisor in some nodes and above it in others.
        int w = 1 + rng() % 5;
        mpz_set_ui(q, 1 + rng() % 99999);
        for (int j = 1; j < w; j++) {
          mpz_mul_ui(q, q, 100000);
          mpz_add_ui(q, q, rng() % 100000);
        }
        if (i == 0) mpz_set_ui(q, 33335);
        mpz_mul_ui(b, q, divisor);
        std::vector<int32_t> bl = mpz_digits(b, 100000), ql = mpz_digits(q, 100000);
        in.push_back(n);
        in.insert(in.end(), t.begin(), t.end());
        in.push_back((int32_t)bl.size());
        in.insert(in.end(), bl.begin(), bl.end());
        num.push_back(t);
        quot.push_back(ql);
      }
      mpz_clears(q, b, nullptr);
      const size_t used = in.size();
      in.resize(used + 8, -5);
      std::vector<ExactNum> sep(in.size(), -5);
      ExactNum* out = in_place ? in.data() : sep.data();
      divide_pairs_small(in.data(), out, k, divisor);
      const ExactNum* p = out;
      for (int i = 0; i < k / 2; i++) {
        EXPECT_EQ(record(p), num[i]) << "node " << i;
        p += p[0] + 1;
        EXPECT_EQ(record(p), quot[i]) << "node " << i;
        p += p[0] + 1;
      }
      if (!in_place) {
        EXPECT_EQ(*p, -5);
      }
    }
  }
}

// One denominator of 3000 limbs per divisor, around the divisors of the series
// and on either side of powers of two, where the shift of the reciprocal
// changes: a wrong reciprocal or shift shows on some of the 1500 steps.
TEST(DividePairsSmall, LongDenominatorsAgainstGmp) {
  const unsigned seed = 20240612;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  mpz_t q, b;
  mpz_inits(q, b, nullptr);
  for (int divisor : {1, 3, 7429, 29999, 32767, 32768, 65536, 65537, 99999}) {
    SCOPED_TRACE(divisor);
    mpz_set_ui(q, 1 + rng() % 99999);
    for (int j = 1; j < 3000; j++) {
      mpz_mul_ui(q, q, 100000);
      mpz_add_ui(q, q, rng() % 100000);
    }
    mpz_mul_ui(b, q, divisor);
    const std::vector<int32_t> bl = mpz_digits(b, 100000), ql = mpz_digits(q, 100000);
    std::vector<ExactNum> list = {1, 7, (int32_t)bl.size()};
    list.insert(list.end(), bl.begin(), bl.end());
    divide_pairs_small(list.data(), list.data(), 2, divisor);
    EXPECT_EQ(record(list.data() + 2), ql);
  }
  mpz_clears(q, b, nullptr);
}

// ---- list measuring ----

TEST(ExactListSize, SumsRecordSizes) {
  std::vector<ExactNum> list = {1, 7, 3, 1, 2, 3, 2, 9, 9};
  EXPECT_EQ(exact_list_size(list.data(), 0, TRUNC_CAP), 0);
  EXPECT_EQ(exact_list_size(list.data(), 1, TRUNC_CAP), 2);
  EXPECT_EQ(exact_list_size(list.data(), 3, TRUNC_CAP), 9);
  EXPECT_EQ(exact_list_size(list.data(), 3, 3), 9);
}

TEST(ExactListSizeDeathTest, RecordLongerThanTheCap) {
  std::vector<ExactNum> list(4 + 262145, 1);
  list[0] = 1;
  list[2] = 1;
  list[4] = 262144;
  EXPECT_EQ(exact_list_size(list.data(), 2, TRUNC_CAP), 4);
  // The message goes to standard output: send it where the death test looks.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        exact_list_size(list.data(), 3, TRUNC_CAP);
      },
      testing::ExitedWithCode(1), "^error01\n$");
}

TEST(TruncListSize, StepsByStoredLimbs) {
  struct Case {
    int32_t L;
    int32_t units;
  };
  const Case cases[] = {{1, 3}, {5, 7}, {262142, 262144}, {262143, 262145}, {262144, 262145}, {300000, 262145}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.L);
    // The record under test, then a record (L = 3) at whatever 16-bit
    // alignment its predecessor leaves.
    std::vector<TruncNum> list((size_t)c.units + 8, 0);
    trunc_len_set(list.data(), c.L);
    trunc_len_set(list.data() + c.units, 3);
    EXPECT_EQ(trunc_list_size(list.data(), 1, TRUNC_CAP), c.units);
    EXPECT_EQ(trunc_list_size(list.data(), 2, TRUNC_CAP), c.units + 5);
  }
}

TEST(TruncListSize, OddStoredCountMisalignsTheNextLengthWord) {
  std::vector<TruncNum> list(32, 0);
  trunc_len_set(list.data(), 3);          // 5 units
  trunc_len_set(list.data() + 5, 70000);  // at an odd unit: 32-bit word split
  trunc_len_set(list.data() + 5 + 12, 2);
  EXPECT_EQ(trunc_len_get(list.data() + 5), 70000);
  EXPECT_EQ(trunc_list_size(list.data(), 3, 10), 5 + 12 + 4);
}

TEST(Ipow, PowersOfTen) {
  const struct {
    int base, e;
    int32_t want;
  } cases[] = {{10, 0, 1}, {10, 1, 10}, {10, 4, 10000}, {10, 7, 10000000}, {10, 9, 1000000000},
               {10, -1, 1}, {10, -5, 1}, {3, 5, 243}, {2, 30, 1 << 30}};
  for (const auto& c : cases) EXPECT_EQ(ipow(c.base, c.e), c.want) << c.base << "^" << c.e;
  // Every power of ten that fits 32 bits, and the bases beside 10 around it.
  int64_t p = 1;
  for (int e = 0; e <= 9; ++e, p *= 10) EXPECT_EQ(ipow(10, e), p) << "10^" << e;
  EXPECT_EQ(ipow(9, 9), 387420489);
  EXPECT_EQ(ipow(11, 8), 214358881);
}

}  // namespace
