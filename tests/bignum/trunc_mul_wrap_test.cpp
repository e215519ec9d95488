// SPDX-License-Identifier: MIT
// trunc_mul_fft_wrap: the record of trunc_mul_fft, unit for unit, with every
// count of wrapped places from none to TRUNC_WRAP_MAX, and the leading places
// against GMP's exact product (the floor, or one unit of limb lc below it);
// trunc_mul_wrap_against, b's spectrum given, the same record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "tests/support/oracle.h"
#include "tests/support/tiers.h"

namespace {

// floor - kept for the lc limbs of r (length word la + lb or one less) against
// GMP's product of the first la, lb limbs of a and b.
long below_floor(const int16_t* r, const int16_t* a, const int16_t* b, int la, int lb, int lc) {
  const int z = trunc_len_get(a) + trunc_len_get(b) - trunc_len_get(r);
  const int stored = (lc == la + lb && z == 1) ? lc - 1 : lc;
  Mpz p, y, base, got;
  mpz_from_limbs16(p, a + 2, la);
  mpz_from_limbs16(y, b + 2, lb);
  mpz_mul(p, p, y);
  mpz_ui_pow_ui(base, 10000, la + lb - z - stored);
  mpz_fdiv_q(p, p, base);
  mpz_from_limbs16(got, r + 2, stored);
  mpz_sub(p, p, got);
  return mpz_fits_slong_p(p) ? mpz_get_si(p) : 1L << 40;
}

TEST(TruncMulWrap, PlansTheNewtonProductsAtHalfLength) {
  // The reciprocal's products b x b to b limbs, b = 2^k + 1 ... 2^k + 3:
  // N = 2^(k+1), two to six places wrapped, where trunc_mul_fft takes 2^(k+2).
  int s[32];
  const int steps = trunc_reciprocal_schedule(TRUNC_CAP, s);
  for (int j = 5; j < steps; ++j) {
    const int b = s[j];
    SCOPED_TRACE(testing::Message() << "b " << b);
    const int N = trunc_mul_wrap_length(b, b, b);
    EXPECT_EQ(N, transform_length(b + 5));
    EXPECT_EQ(2 * N, transform_length(2 * b + 1));
    EXPECT_GE(2 * b - N, 2);
    EXPECT_LE(2 * b - N, 6);
  }
  // Too many wrapped places or a factor as long as the transform: doubled.
  EXPECT_EQ(trunc_mul_wrap_length(1024, 1024 + TRUNC_WRAP_MAX, 1000), 2048);
  EXPECT_EQ(trunc_mul_wrap_length(1024, 1025 + TRUNC_WRAP_MAX, 1000), 4096);
  EXPECT_EQ(trunc_mul_wrap_length(2048, 10, 1000), 4096);
}

TEST(TruncMulWrap, SameRecordAsOneTransformAtEveryWrapCount) {
  struct C {
    int la, lb, lc;
    Shape sh;
  };
  std::vector<C> cases;
  // N = 1024 from lc = 1019 (lc + 5 <= 1024): la + lb - N from -24 to TRUNC_WRAP_MAX.
  const Shape shapes[] = {Shape::Random, Shape::Nines, Shape::SmallLead, Shape::ZeroRuns, Shape::One};
  int i = 0;
  for (int w = -24; w <= TRUNC_WRAP_MAX; w += 1) {
    const int la = 520 + (w * 7 % 13), lb = 1024 + w - la;
    cases.push_back({la, lb, std::min(1019, la + lb), shapes[i++ % 5]});
    cases.push_back({lb, la, 1000, shapes[i++ % 5]});
  }
  // Both sides of lc + 4 < N, unequal factors, the exact case lc = la + lb.
  cases.push_back({600, 440, 1019, Shape::Nines});
  cases.push_back({700, 340, 1020, Shape::Random});
  cases.push_back({300, 200, 500, Shape::Random});
  cases.push_back({300, 200, 500, Shape::SmallLead});
  cases.push_back({5, 5, 5, Shape::Nines});
  // The reciprocal's sizes: b x b to b limbs, 2 to 6 places wrapped.
  int s[32];
  const int steps = trunc_reciprocal_schedule(TRUNC_CAP, s);
  for (int j = 1; j <= steps; ++j) cases.push_back({s[j], s[j], s[j], shapes[j % 5]});
  cases.push_back({131073, 131073, 131073, Shape::Nines});
  cases.push_back({65538, 65538, 65538, Shape::Nines});

  const uint64_t seed = 0x77a9;
  std::vector<double>& scratch = dirty_scratch();
  on_every_tier([&] {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    for (const C& c : cases) {
      SCOPED_TRACE(testing::Message() << "la " << c.la << " lb " << c.lb << " lc " << c.lc << " "
                                      << shape_name(c.sh) << " N " << trunc_mul_wrap_length(c.la, c.lb, c.lc));
      const int32_t La = 3 + (int)(rng() % 1000), Lb = -(int)(rng() % 1000);
      const std::vector<int16_t> a = trunc_record(make_limbs(rng, c.la, 10000, c.sh), La, c.la);
      const std::vector<int16_t> b = trunc_record(make_limbs(rng, c.lb, 10000, Shape::Random), Lb, c.lb);
      std::vector<int16_t> want(c.lc + 3, kPattern16), got(c.lc + 3, kPattern16);
      if (c.la >= c.lb)
        trunc_mul_fft(a.data(), b.data(), want.data(), c.la, c.lb, c.lc, scratch.data());
      else
        trunc_mul_fft(b.data(), a.data(), want.data(), c.lb, c.la, c.lc, scratch.data());
      trunc_mul_fft_wrap(a.data(), b.data(), got.data(), c.la, c.lb, c.lc, scratch.data());
      ASSERT_EQ(got, want);
      const long below = below_floor(got.data(), a.data(), b.data(), c.la, c.lb, c.lc);
      EXPECT_TRUE(below >= 0 && below <= 1) << "floor - kept " << below;
      // The destination as either factor, as the reciprocal calls it.
      std::vector<int16_t> da = a, db = b;
      da.resize(std::max<size_t>(da.size(), c.lc + 3), kPattern16);
      db.resize(std::max<size_t>(db.size(), c.lc + 3), kPattern16);
      trunc_mul_fft_wrap(da.data(), b.data(), da.data(), c.la, c.lb, c.lc, scratch.data());
      trunc_mul_fft_wrap(a.data(), db.data(), db.data(), c.la, c.lb, c.lc, scratch.data());
      const int z = La + Lb - trunc_len_get(want.data());
      const int units = 2 + ((c.lc == c.la + c.lb && z == 1) ? c.lc - 1 : c.lc);
      EXPECT_TRUE(std::equal(want.begin(), want.begin() + units, da.begin()));
      EXPECT_TRUE(std::equal(want.begin(), want.begin() + units, db.begin()));
      // b's spectrum given, at the wrapped length even where trunc_mul_fft_wrap
      // takes the unwrapped product: the same record, the spectrum only read,
      // the destination a as well.
      const int N = trunc_mul_wrap_length(c.la, c.lb, c.lc);
      std::vector<double> spectrum(N);
      trunc_cyclic_spectrum(b.data(), c.lb, N, spectrum.data());
      const std::vector<double> kept = spectrum;
      std::vector<int16_t> ag(c.lc + 3, kPattern16);
      trunc_mul_wrap_against(a.data(), b.data(), spectrum.data(), ag.data(), c.la, c.lb, c.lc, scratch.data(), N);
      ASSERT_EQ(ag, want);
      EXPECT_TRUE(std::equal(kept.begin(), kept.end(), spectrum.begin(),
                             [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }));
      std::vector<int16_t> aa = a;
      aa.resize(std::max<size_t>(aa.size(), c.lc + 3), kPattern16);
      trunc_mul_wrap_against(aa.data(), b.data(), spectrum.data(), aa.data(), c.la, c.lb, c.lc, scratch.data(), N);
      EXPECT_TRUE(std::equal(want.begin(), want.begin() + units, aa.begin()));
    }
  });
}

}  // namespace
