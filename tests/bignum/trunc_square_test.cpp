// SPDX-License-Identifier: MIT
// trunc_square_fft against GMP: length word from the leading limb (99 versus
// 100), the exact leading limbs whether all places are kept or fewer, in place, and the full-size square of the truncated stage.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "tests/support/oracle.h"

namespace {

// r holds count limbs of the square of src's first a limbs: length word
// 2 L - d with d = 1 exactly when src's leading limb is below 100, limbs in
// range, and the limbs the square's leading ones (floor - kept = 0).
testing::AssertionResult check_square(const int16_t* r, const int16_t* src, int a, int count) {
  const int32_t Ls = trunc_len_get(src), L = trunc_len_get(r);
  const int d = src[2] < 100 ? 1 : 0;
  if (L != 2 * Ls - d) return testing::AssertionFailure() << "length word " << L << " for source " << Ls;
  const int stored = (count == 2 * a && d == 1) ? count - 1 : count;
  if (r[count + 2] != kPattern16) return testing::AssertionFailure() << "guard unit after the room overwritten";
  if (r[2] == 0) return testing::AssertionFailure() << "leading limb zero";
  for (int k = 1; k <= stored; ++k)
    if (r[k + 1] < 0 || r[k + 1] > 9999) return testing::AssertionFailure() << "limb " << k << " is " << r[k + 1];
  Mpz s, base, got;
  mpz_from_limbs16(s, src + 2, a);
  mpz_mul(s, s, s);
  mpz_ui_pow_ui(base, 10000, 2 * a - d - stored);
  mpz_fdiv_q(s, s, base);
  mpz_from_limbs16(got, r + 2, stored);
  mpz_sub(s, s, got);
  if (mpz_sgn(s.z) != 0) return testing::AssertionFailure() << "floor minus kept = " << mpz_get_si(s.z);
  return testing::AssertionSuccess();
}

std::vector<int32_t> limbs_with_lead(std::mt19937_64& rng, int a, int lead, Shape sh) {
  std::vector<int32_t> v = make_limbs(rng, a, 10000, sh);
  if (lead > 0) v[0] = lead;
  return v;
}

TEST(TruncSquare, ClosedForms) {
  std::vector<double>& scratch = dirty_scratch();
  std::vector<int16_t> r = trunc_record({9999}, 1, 2);
  trunc_square_fft(r.data(), r.data(), 1, 2, scratch.data());
  EXPECT_EQ(trunc_len_get(r.data()), 2);
  EXPECT_EQ(r[2], 9998);
  EXPECT_EQ(r[3], 1);
  r = trunc_record({99}, 1, 2);
  trunc_square_fft(r.data(), r.data(), 1, 2, scratch.data());
  EXPECT_EQ(trunc_len_get(r.data()), 1);
  EXPECT_EQ(r[2], 9801);
  EXPECT_EQ(r[3], kPattern16);  // the zero from beyond the square is not stored
  r = trunc_record({100, 0}, 2, 4);
  trunc_square_fft(r.data(), r.data(), 2, 4, scratch.data());
  EXPECT_EQ(trunc_len_get(r.data()), 4);
  EXPECT_EQ(r[2], 1);
  EXPECT_EQ(r[3], 0);
  EXPECT_EQ(r[4], 0);
  EXPECT_EQ(r[5], 0);
}

TEST(TruncSquare, AllPlacesKeptInPlaceIsExact) {
  const uint64_t seed = 0x6b78301;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  for (int a : {1, 2, 3, 10, 75, 100, 1000, 10000, 131071})
    for (int lead : {0, 1, 99, 100, 9999})
      for (Shape sh : {Shape::Random, Shape::Nines, Shape::ZeroRuns}) {
        if (a == 131071 && (lead != 0 || sh != Shape::Random)) continue;
        SCOPED_TRACE(testing::Message() << "a " << a << " lead " << lead << " " << shape_name(sh));
        std::vector<int16_t> r = trunc_record(limbs_with_lead(rng, a, lead, sh), a, 2 * a);
        const std::vector<int16_t> src = r;
        trunc_square_fft(r.data(), r.data(), a, 2 * a, scratch.data());
        ASSERT_TRUE(check_square(r.data(), src.data(), a, 2 * a));
      }
}

TEST(TruncSquare, FewerLimbsAreTheLeadingLimbs) {
  // count < 2a, among them the reciprocal's steps (a, b) with b <= 2a - 3 and
  // sources that are not integers (length word <= 0).
  const uint64_t seed = 0x6b78302;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  for (int a : {1, 2, 4, 5, 11, 19, 300, 4099})
    for (int lead : {0, 1, 99, 100, 9999})
      for (Shape sh : {Shape::Random, Shape::Nines, Shape::ZeroRuns})
        for (int count : {1, a, 2 * a - 4, 2 * a - 3, 2 * a - 1}) {
          if (count < 1 || count >= 2 * a) continue;
          SCOPED_TRACE(testing::Message() << "a " << a << " count " << count << " lead " << lead << " "
                                          << shape_name(sh));
          const std::vector<int16_t> src = trunc_record(limbs_with_lead(rng, a, lead, sh), -a / 2, a);
          std::vector<int16_t> r(count + 3, kPattern16);
          trunc_square_fft(src.data(), r.data(), a, count, scratch.data());
          ASSERT_TRUE(check_square(r.data(), src.data(), a, count));
        }
}

TEST(TruncSquare, PowerRecordAtTheCap) {
  // The truncated stage squares the power record in place with
  // a = min(L, TRUNC_CAP) and count = min(TRUNC_CAP, 2a): here L = 400000.
  const uint64_t seed = 0x6b78303;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  std::vector<int16_t> r = trunc_record(make_limbs(rng, TRUNC_CAP, 10000, Shape::Random), 400000, TRUNC_CAP);
  const std::vector<int16_t> src = r;
  trunc_square_fft(r.data(), r.data(), TRUNC_CAP, TRUNC_CAP, scratch.data());
  ASSERT_TRUE(check_square(r.data(), src.data(), TRUNC_CAP, TRUNC_CAP));
}

}  // namespace
