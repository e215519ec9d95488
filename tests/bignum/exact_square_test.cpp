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

// dst (count limbs kept) against the square S of src's first a limbs: the
// length word 2 L or 2 L - 1 as S's top place is non-zero or zero, and the
// limbs exactly S's leading count places, floor(S / 100000^(2a - count - z))
// with z = 1 for a zero top place.
testing::AssertionResult check_kept(const std::vector<int32_t>& dst, const std::vector<int32_t>& src, int a,
                                    int count) {
  Mpz s, got, want, base;
  mpz_from_limbs32(s, src.data() + 1, a);
  mpz_mul(s, s, s);
  const int places = static_cast<int>(limbs32_of(s).size());  // 2a, or 2a - 1 for a zero top place
  const int z = 2 * a - places;
  if (dst[0] != 2 * src[0] - z) return testing::AssertionFailure() << "length word " << dst[0] << ", top place zero " << z;
  if (dst[1] == 0) return testing::AssertionFailure() << "leading limb zero";
  if (dst[count + 1] != kPattern32) return testing::AssertionFailure() << "word after the room written";
  for (int k = 1; k <= count; ++k)
    if (dst[k] < 0 || dst[k] > 99999) return testing::AssertionFailure() << "limb " << k << " = " << dst[k];
  mpz_ui_pow_ui(base, 100000, 2 * a - count - z);
  mpz_fdiv_q(want, s, base);
  mpz_from_limbs32(got, dst.data() + 1, count);
  if (mpz_cmp(want, got) != 0) {
    mpz_sub(want, want, got);
    return testing::AssertionFailure() << "leading places minus kept = " << mpz_get_si(want);
  }
  return testing::AssertionSuccess();
}

TEST(ExactSquare, FewerPlacesAreTheLeadingPlaces) {
  // Kept places 1 .. count of the square of a limbs (2a places): every place
  // after them is carried, so the kept ones are the square's own, and when the
  // top place is zero the record moves up one limb, its last limb the square's
  // place count + 1.
  const uint64_t seed = 0x6b78102;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  for (int a : {2, 3, 10, 75, 200, 3000})
    for (Shape sh : {Shape::Random, Shape::Nines, Shape::SmallLead, Shape::ZeroRuns})
      for (int drop : {1, 2, 3, 4, 5, 7, a - 1}) {
        const int count = 2 * a - drop;
        if (drop < 1 || count < 1) continue;
        SCOPED_TRACE(testing::Message() << "a " << a << " count " << count << " " << shape_name(sh));
        const std::vector<int32_t> src = exact_record(make_limbs(rng, a, 100000, sh), a);
        std::vector<int32_t> dst(count + 2, kPattern32);
        exact_square(src.data(), dst.data(), a, count, scratch.data());
        ASSERT_TRUE(check_kept(dst, src, a, count));
      }
}

TEST(ExactSquare, SquaresJustAboveAPowerOfTheBase) {
  // y = isqrt(100000^(2a-1)) + k: y^2 is 100000^(2a-1) plus about 2y, a top
  // place of 1 followed by about a - 1 zero places, and it is the carry from
  // the far places that makes the top place 1.  Kept to fewer places without
  // that carry these came back as all 99999 with a length word one short.
  std::vector<double>& scratch = dirty_scratch();
  for (int a : {2, 3, 10, 75, 76, 200, 3000, 20000})
    for (int k : {1, 2, 3, 1000})
      for (int count : {1, 2, a - 1, a, a + 1, a + 2, 2 * a - 5, 2 * a - 2, 2 * a - 1, 2 * a}) {
        if (count < 1 || count > 2 * a) continue;
        SCOPED_TRACE(testing::Message() << "a " << a << " k " << k << " count " << count);
        Mpz y;
        mpz_ui_pow_ui(y, 100000, 2 * a - 1);
        mpz_sqrt(y, y);
        mpz_add_ui(y, y, k);
        const std::vector<int32_t> src = exact_record(limbs32_of(y), a);
        ASSERT_EQ(src[0], a);
        std::vector<int32_t> dst(count + 2, kPattern32);
        exact_square(src.data(), dst.data(), a, count, scratch.data());
        ASSERT_TRUE(check_kept(dst, src, a, count));
        ASSERT_EQ(dst[0], 2 * a);
      }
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
