// trunc_reciprocal against GMP's floor(10000^k / d), its schedule, and
// newton_correct on the cases worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "bignum/transform.h"
#include "tests/bignum/bignum_oracle.h"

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
// x - floor(10000^e / D) in units of x's last limb, where D is the integer of
// d's n limbs and e = 2n - len - Lx makes both sides n-limb integers.
long recip_error(const std::vector<int32_t>& limbs, int32_t len, int n, double* scratch, int32_t* lx) {
  const std::vector<int16_t> d = trunc_record(limbs, len, n);
  std::vector<int16_t> x(n + 3, kPattern16), t(n + 3, kPattern16);
  trunc_reciprocal(d.data(), x.data(), t.data(), n, scratch);
  EXPECT_EQ(x[n + 2], kPattern16);
  EXPECT_EQ(t[n + 2], kPattern16);
  EXPECT_EQ(d, trunc_record(limbs, len, n));
  *lx = trunc_len_get(x.data());
  Mpz D, q, got;
  mpz_from_limbs16(D, d.data() + 2, n);
  mpz_ui_pow_ui(q, 10000, 2 * n - len - *lx);
  mpz_fdiv_q(q, q, D);
  mpz_from_limbs16(got, x.data() + 2, n);
  mpz_sub(got, got, q);
  if (!mpz_fits_slong_p(got)) return 1L << 40;
  return mpz_get_si(got);
}

struct Divisor {
  const char* name;
  int lead;  // 0: random
};

TEST(TruncReciprocal, WithinAFewUnitsOfTheLastLimb) {
  // Many random divisors for each n, led by a random limb, by 1 and by 9999.
  // Observed: every error in -2 .. 0 units of the last limb (see the report).
  const uint64_t seed = 0x6b78401;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  long lo = 0, hi = 0;
  for (int n : {5, 6, 7, 8, 9, 16, 20, 35, 100, 131, 1000, 4099, 20000}) {
    const int reps = n <= 131 ? 300 : n <= 4099 ? 40 : 6;
    for (int rep = 0; rep < reps; ++rep)
      for (int lead : {0, 1, 9999}) {
        std::vector<int32_t> limbs = make_limbs(rng, n, 10000, Shape::Random);
        if (lead) limbs[0] = lead;
        const int32_t len = rep % 3 == 0 ? n : rep % 3 == 1 ? n + 1000 : 300000;
        SCOPED_TRACE(testing::Message() << "n " << n << " rep " << rep << " lead " << lead << " len " << len);
        int32_t lx;
        const long err = recip_error(limbs, len, n, scratch.data(), &lx);
        ASSERT_EQ(lx, 1 - len);
        ASSERT_TRUE(err >= -3 && err <= 1) << "error " << err << " units";
        lo = std::min(lo, err);
        hi = std::max(hi, err);
      }
  }
  RecordProperty("error_range_units", std::to_string(lo) + " .. " + std::to_string(hi));
}

TEST(TruncReciprocal, FullPrecisionDivisors) {
  // n = TRUNC_CAP: the program's reciprocal, 18 steps ending in a 2^19 product.
  const uint64_t seed = 0x6b78402;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  for (int lead : {0, 1, 9999}) {
    SCOPED_TRACE(testing::Message() << "lead " << lead);
    std::vector<int32_t> limbs = make_limbs(rng, TRUNC_CAP, 10000, Shape::Random);
    if (lead) limbs[0] = lead;
    int32_t lx;
    const long err = recip_error(limbs, 524286, TRUNC_CAP, scratch.data(), &lx);
    EXPECT_EQ(lx, 1 - 524286);
    EXPECT_TRUE(err >= -3 && err <= 1) << "error " << err << " units";
  }
}

}  // namespace
