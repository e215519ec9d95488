// SPDX-License-Identifier: MIT
// exact_square against GMP: in place and in full as the series driver calls it,
// and kept to fewer places with its guard places and tail limb.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bignum/bignum.h"
#include "tests/support/oracle.h"

namespace {

TEST(ExactSquare, InPlaceAndInFull) {
  const uint64_t seed = 0x6b78101;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  const int sizes[] = {1, 2, 3, 37, 74, 75, 76, 127, 128, 1000, 4095, 4096, 20000, 131071};
  for (int a : sizes)
    for (Shape sh : {Shape::Random, Shape::Nines, Shape::One, Shape::ZeroRuns, Shape::SmallLead}) {
      if (a == 131071 && sh != Shape::Random) continue;  // one full-size square is enough
      SCOPED_TRACE(testing::Message() << "a " << a << " " << shape_name(sh));
      std::vector<int32_t> rec = exact_record(make_limbs(rng, a, 100000, sh), 2 * a);
      Mpz x;
      mpz_from_limbs32(x, rec.data() + 1, a);
      mpz_mul(x, x, x);
      const std::vector<int32_t> want = limbs32_of(x);
      exact_square(rec.data(), rec.data(), a, 2 * a, scratch.data());
      ASSERT_EQ(rec[0], static_cast<int32_t>(want.size()));
      ASSERT_TRUE(limbs_equal(rec.data() + 1, want.data(), rec[0]));
      ASSERT_EQ(rec[2 * a + 1], kPattern32);
    }
}

TEST(ExactSquare, SmallClosedForms) {
  std::vector<double>& scratch = dirty_scratch();
  std::vector<int32_t> r = exact_record({99999}, 2);
  exact_square(r.data(), r.data(), 1, 2, scratch.data());
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(r[1], 99998);
  EXPECT_EQ(r[2], 1);
  r = exact_record({1}, 2);
  exact_square(r.data(), r.data(), 1, 2, scratch.data());
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[1], 1);
  EXPECT_EQ(r[3], kPattern32);
}

TEST(ExactSquare, FewerPlacesWithGuardsAndTail) {
  // Kept places 1 .. count of the square S of a limbs (2a places) after guard
  // places count+1 .. count+4: the carry from places further out is lost, so
  // the kept integer is floor(S / 100000^(2a - count)) or one below it.  When
  // the top place is zero the record moves up one limb and its last limb is
  // the tail (place count+1), so it holds floor(S / 100000^(2a - count - 1)),
  // or one below, with count limbs.
  const uint64_t seed = 0x6b78102;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  int below = 0, total = 0;
  for (int a : {2, 3, 10, 75, 200, 3000})
    for (Shape sh : {Shape::Random, Shape::Nines, Shape::SmallLead, Shape::ZeroRuns})
      for (int drop : {1, 2, 3, 4, 5, 7, a - 1}) {
        const int count = 2 * a - drop;
        if (drop < 1 || count < 1) continue;
        SCOPED_TRACE(testing::Message() << "a " << a << " count " << count << " " << shape_name(sh));
        const std::vector<int32_t> src = exact_record(make_limbs(rng, a, 100000, sh), a);
        std::vector<int32_t> dst(count + 2, kPattern32);
        exact_square(src.data(), dst.data(), a, count, scratch.data());
        ASSERT_TRUE(dst[0] == 2 * a || dst[0] == 2 * a - 1) << dst[0];
        const int top_zero = dst[0] == 2 * a - 1;
        ASSERT_NE(dst[1], 0);
        ASSERT_EQ(dst[count + 1], kPattern32);
        for (int k = 1; k <= count; ++k) ASSERT_TRUE(dst[k] >= 0 && dst[k] <= 99999) << "limb " << k;
        Mpz s, got, want, base;
        mpz_from_limbs32(s, src.data() + 1, a);
        mpz_mul(s, s, s);
        mpz_ui_pow_ui(base, 100000, 2 * a - count - top_zero);
        mpz_fdiv_q(want, s, base);
        mpz_from_limbs32(got, dst.data() + 1, count);
        mpz_sub(want, want, got);  // floor - kept
        ASSERT_TRUE(mpz_cmp_ui(want.z, 0) >= 0 && mpz_cmp_ui(want.z, 1) <= 0) << "floor minus kept differs by more than 0 or 1";
        below += mpz_cmp_ui(want.z, 1) == 0;
        ++total;
      }
  RecordProperty("one_unit_below", std::to_string(below) + " of " + std::to_string(total));
}

TEST(ExactSquare, PartOfALongerSource) {
  // a below the length word: the first a limbs are squared and the length word
  // still doubles the source's.
  const uint64_t seed = 0x6b78103;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  const std::vector<int32_t> src = exact_record(make_limbs(rng, 500, 100000, Shape::Random), 500);
  const int a = 300;
  std::vector<int32_t> dst(2 * a + 2, kPattern32);
  exact_square(src.data(), dst.data(), a, 2 * a, scratch.data());
  Mpz s;
  mpz_from_limbs32(s, src.data() + 1, a);
  mpz_mul(s, s, s);
  const std::vector<int32_t> want = limbs32_of(s);
  EXPECT_EQ(dst[0], 1000 - (2 * a - static_cast<int>(want.size())));
  EXPECT_TRUE(limbs_equal(dst.data() + 1, want.data(), static_cast<int>(want.size())));
}

}  // namespace
