// SPDX-License-Identifier: MIT
// trunc_reciprocal against GMP's floor(10000^k / d), its schedule, and
// newton_correct on the cases worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "tests/support/oracle.h"

namespace {

TEST(ReciprocalSchedule, EighteenStepsForTheCap) {
  int s[32];
  ASSERT_EQ(trunc_reciprocal_schedule(TRUNC_CAP, s), 18);
  const int want[19] = {4,    5,    7,    11,    19,    35,    67,    131,    259,   515,
                        1027, 2051, 4099, 8195, 16387, 32771, 65538, 131073, 262143};
  for (int j = 0; j <= 18; ++j) EXPECT_EQ(s[j], want[j]) << "entry " << j;
}

TEST(ReciprocalSchedule, HalvesDownToFourWithRoomForEachStep) {
  // For every n: 2^(i-1) < n + 1 <= 2^i, s(i) = n, s(0) = 4, and each step
  // goes from a to b <= 2a - 3 limbs, b >= a.
  for (int n = 4; n <= 70000; ++n) {
    int s[32];
    const int i = trunc_reciprocal_schedule(n, s);
    ASSERT_TRUE((1 << i) >= n + 1 && (1 << (i - 1)) < n + 1) << "n " << n << " i " << i;
    ASSERT_EQ(s[i], n);
    ASSERT_EQ(s[0], 4) << "n " << n;
    for (int j = 0; j < i; ++j) {
      ASSERT_LE(s[j + 1], 2 * s[j] - 3) << "n " << n << " step " << j;
      ASSERT_GE(s[j + 1], s[j]) << "n " << n << " step " << j;
    }
  }
}

TEST(NewtonCorrect, ComplementAndBorrowOnTheLastLimbs) {
  // x = (1, 2, 3, 4), t = (1, 2, 3, 3, 5): limb 5 = 9999 - 5, and the -1 the
  // complement owes cancels against 2*4 - 3 at limb 4.
  std::vector<int16_t> x = trunc_record({1, 2, 3, 4}, -7, 5);
  const std::vector<int16_t> t = trunc_record({1, 2, 3, 3, 5}, -7, 5);
  newton_correct(x.data(), t.data(), 4, 5);
  const std::vector<int16_t> want = trunc_record({1, 2, 3, 4, 9994}, -7, 5);
  EXPECT_TRUE(limbs_equal(x.data(), want.data(), 8));
}

TEST(NewtonCorrect, BorrowAndCarryStopAtLimbAMinus2) {
  struct C {
    std::vector<int32_t> x, t, want;
    int a, b;
  };
  const C cases[] = {
      // t above x at limb a: 2*5 - 9 - 1 = 0, no borrow.
      {{7, 7, 7, 5}, {7, 7, 7, 9, 0, 0}, {7, 7, 7, 0, 9999, 9999}, 4, 6},
      // w < 0 at limb a and a-1: borrows into limb a-2.
      {{7, 7, 0, 0}, {7, 7, 1, 1, 1}, {7, 6, 9998, 9998, 9998}, 4, 5},
      // w > 9999: carries up to limb a-2, whose own carry is dropped.
      {{3, 9999, 9999, 9999, 9999}, {3, 9999, 9999, 9000, 0, 0}, {3, 9999, 0, 999, 9997, 9999}, 5, 6},
      {{5, 9999, 9999, 9999}, {5, 0, 0, 0, 0}, {5, 9999, 9999, 9997, 9999}, 4, 5},
      // a = b: no new limbs, only the -1 at limb a.
      {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 3}, 4, 4},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b);
    std::vector<int16_t> x = trunc_record(c.x, 0, c.b);
    const std::vector<int16_t> t = trunc_record(c.t, 0, c.b);
    newton_correct(x.data(), t.data(), c.a, c.b);
    const std::vector<int16_t> want = trunc_record(c.want, 0, c.b);
    EXPECT_TRUE(limbs_equal(x.data(), want.data(), c.b + 3));
  }
}

// Runs trunc_reciprocal on d (n stored limbs, length word len) and returns
// x - floor(10000^e / D) in units of x's last limb (and x's leading limb), where D is the integer of
// d's n limbs and e = 2n - len - Lx makes both sides n-limb integers.
long recip_error(const std::vector<int32_t>& limbs, int32_t len, int n, double* scratch, int32_t* lx, int32_t* x1) {
  const std::vector<int16_t> d = trunc_record(limbs, len, n);
  std::vector<int16_t> x(n + 3, kPattern16), t(n + 3, kPattern16);
  trunc_reciprocal(d.data(), x.data(), t.data(), n, scratch);
  EXPECT_EQ(x[n + 2], kPattern16);
  EXPECT_EQ(t[n + 2], kPattern16);
  EXPECT_EQ(d, trunc_record(limbs, len, n));
  *lx = trunc_len_get(x.data());
  *x1 = x[2];
  Mpz D, q, got;
  mpz_from_limbs16(D, d.data() + 2, n);
  mpz_ui_pow_ui(q, 10000, 2 * n - len - *lx);
  mpz_fdiv_q(q, q, D);
  mpz_from_limbs16(got, x.data() + 2, n);
  mpz_sub(got, got, q);
  if (!mpz_fits_slong_p(got)) return 1L << 40;
  return mpz_get_si(got);
}

// The error bound: x is never more than one unit below the floor, and at most
// 10000 / x1 + 1 units above it (x1 = x's leading limb).  The square of each
// step keeps b limbs from its first place whatever its leading limb: when x1
// is just above 100 (d's leading limb just below 100) x^2 has the leading limb
// 1 and its b limbs carry about 10000 / x1 units of x's last limb less.  The
// bound below leaves one unit more on both sides than was ever seen.
testing::AssertionResult within_bound(long err, int x1) {
  if (err >= -2 && err * x1 <= 10000 + 2L * x1) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "error " << err << " units with leading limb " << x1;
}

struct Range {
  long lo = 0, hi = 0;
  double excess = -1e9;  // largest err - 10000 / x1
  void add(long err, int x1) {
    lo = std::min(lo, err);
    hi = std::max(hi, err);
    excess = std::max(excess, err - 10000.0 / x1);
  }
  std::string str() const {
    return std::to_string(lo) + " .. " + std::to_string(hi) + ", err - 10000/x1 <= " + std::to_string(excess);
  }
};

TEST(TruncReciprocal, RandomDivisorsWithinTheBound) {
  // Many random divisors for each n: a random leading limb, one below 200,
  // and the extremes 1 and 9999; integers (length word n), longer integers
  // (n + 1000) and numbers past the cap (300000).
  const uint64_t seed = 0x6b78401;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  Range seen;
  for (int n : {5, 6, 7, 8, 9, 16, 20, 35, 100, 131, 1000, 4099, 20000}) {
    const int reps = n <= 131 ? 300 : n <= 4099 ? 30 : 4;
    for (int rep = 0; rep < reps; ++rep)
      for (int lead : {0, -1, 1, 9999}) {
        std::vector<int32_t> limbs = make_limbs(rng, n, 10000, Shape::Random);
        if (lead > 0) limbs[0] = lead;
        if (lead < 0) limbs[0] = 1 + static_cast<int32_t>(rng() % 199);
        const int32_t len = rep % 3 == 0 ? n : rep % 3 == 1 ? n + 1000 : 300000;
        SCOPED_TRACE(testing::Message() << "n " << n << " rep " << rep << " lead " << limbs[0] << " len " << len);
        int32_t lx, x1;
        const long err = recip_error(limbs, len, n, scratch.data(), &lx, &x1);
        ASSERT_EQ(lx, 1 - len);
        ASSERT_TRUE(within_bound(err, x1));
        seen.add(err, x1);
      }
  }
  RecordProperty("error_units", seen.str());
}

TEST(TruncReciprocal, StructuredDivisors) {
  // Divisors next to powers of 10000 and of 100, where x and t = d x^2 sit on
  // either side of a limb boundary.  Outside the method, and not tried: a
  // divisor whose reciprocal ends in zero limbs within a step's a limbs (an
  // exact 1/d such as d = 100 * 10000^k, or the four leading limbs 1, 0, 0, 0).
  // There t = x, and the unit the complement owes has to be borrowed past
  // limb a - 2, where it is dropped.
  const uint64_t seed = 0x6b78403;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  struct Lead {
    const char* name;
    std::vector<int32_t> head;
    int tail;  // 0: random, else every later limb
  };
  const Lead leads[] = {
      {"nines", {9999}, 9999},           {"99 then nines", {99}, 9999},
      {"100 then random", {100}, 0},     {"four nines then random", {9999, 9999, 9999, 9999}, 0},
      {"1 0 0 1 then random", {1, 0, 0, 1}, 0}, {"1 then nines", {1}, 9999},
      {"101 then random", {101}, 0},     {"1 9999 then zeros", {1, 9999}, -1},
      {"99 then zeros", {99}, -1},       {"3 then zeros", {3}, -1},
      {"7 then zeros", {7}, -1},
  };
  Range seen;
  for (int n : {8, 9, 20, 100, 1000})
    for (const Lead& l : leads) {
      SCOPED_TRACE(testing::Message() << "n " << n << " " << l.name);
      std::vector<int32_t> limbs = make_limbs(rng, n, 10000, Shape::Random);
      for (int i = 0; i < n; ++i)
        limbs[i] = i < static_cast<int>(l.head.size()) ? l.head[i] : l.tail > 0 ? l.tail : l.tail < 0 ? 0 : limbs[i];
      int32_t lx, x1;
      const long err = recip_error(limbs, n, n, scratch.data(), &lx, &x1);
      ASSERT_EQ(lx, 1 - n);
      ASSERT_TRUE(within_bound(err, x1));
      seen.add(err, x1);
    }
  RecordProperty("error_units", seen.str());
}

TEST(TruncReciprocal, FullPrecisionDivisors) {
  // n = TRUNC_CAP: the program's reciprocal, 18 steps ending in a 2^19 product.
  const uint64_t seed = 0x6b78402;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  Range seen;
  for (int lead : {0, 1, 99, 9999}) {
    SCOPED_TRACE(testing::Message() << "lead " << lead);
    std::vector<int32_t> limbs = make_limbs(rng, TRUNC_CAP, 10000, Shape::Random);
    if (lead) limbs[0] = lead;
    int32_t lx, x1;
    const long err = recip_error(limbs, 524286, TRUNC_CAP, scratch.data(), &lx, &x1);
    EXPECT_EQ(lx, 1 - 524286);
    EXPECT_TRUE(within_bound(err, x1));
    seen.add(err, x1);
  }
  RecordProperty("error_units", seen.str());
}

}  // namespace
