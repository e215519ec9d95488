// SPDX-License-Identifier: MIT
// trunc_mul_window against GMP: places lo ... hi of the exact product, modulo
// 10000^(hi - lo + 1), the floor or one unit of place hi below it (the guard
// places' lost carry), for windows whose convolution wraps the product's first
// and last places onto them, folds a factor longer than the transform, or
// does neither; with the shorter factor's spectrum given, the same places.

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

// floor(window of GMP's product) - out, modulo 10000^(hi - lo + 1), as a small
// signed number (1 << 40 when it is not small).
long window_below(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int la, int lb, int lo, int hi,
                  const std::vector<int16_t>& out) {
  Mpz A, B, P, w, mod, O;
  mpz_from_limbs16(A, a.data() + 2, la);
  mpz_from_limbs16(B, b.data() + 2, lb);
  mpz_mul(P, A, B);
  // Place p weighs 10000^(la + lb - p); places past the product are zeros.
  if (hi <= la + lb) {
    mpz_ui_pow_ui(w, 10000, static_cast<unsigned long>(la + lb - hi));
    mpz_fdiv_q(P, P, w);
  } else {
    mpz_ui_pow_ui(w, 10000, static_cast<unsigned long>(hi - la - lb));
    mpz_mul(P, P, w);
  }
  mpz_ui_pow_ui(mod, 10000, static_cast<unsigned long>(hi - lo + 1));
  mpz_fdiv_r(P, P, mod);
  mpz_from_limbs16(O, out.data(), hi - lo + 1);
  mpz_sub(P, P, O);
  mpz_fdiv_r(P, P, mod);
  if (mpz_cmp_ui(P.z, 2) < 0) return mpz_get_si(P.z);
  mpz_sub(P, P, mod);
  return mpz_fits_slong_p(P) ? mpz_get_si(P) : 1L << 40;
}

TEST(TruncMulWindow, PlansTheQuotientResidualAtHalfLength) {
  // trunc_quotient's residual for TRUNC_CAP: d's n limbs by q0's h, positions
  // h - 12 ... n + 2 and one place further for either length word: 2^18,
  // where the whole product would take 2^19.
  const int n = TRUNC_CAP, h = trunc_quotient_half(n);
  for (int delta : {0, 1}) EXPECT_EQ(trunc_mul_window_length(n, h, h - 12 + delta, n + 2 + delta), 1 << 18);
  // A window next to the product's middle places, which collide with many-term
  // columns at the shortest length, takes a longer one.
  EXPECT_EQ(trunc_mul_window_length(1000, 1000, 1, 1000), 2048);
  EXPECT_EQ(trunc_mul_window_length(1000, 1000, 1, 100), 2048);
  // Both ends wrap onto the window: 128 points for a product of 200 places.
  EXPECT_EQ(trunc_mul_window_length(100, 100, 50, 150), 128);
  // A factor longer than the transform, folded: 16 points.
  EXPECT_EQ(trunc_mul_window_length(45, 3, 2, 12), 16);
}

TEST(TruncMulWindow, PlacesOfTheExactProduct) {
  struct C {
    int la, lb, lo, hi;
    Shape sh;
  };
  std::vector<C> cases = {
      {40, 20, 1, 59, Shape::Random},     {40, 20, 1, 61, Shape::Nines},     {40, 20, 10, 45, Shape::Random},
      {40, 20, 10, 45, Shape::Nines},     {100, 100, 50, 150, Shape::Random}, {100, 100, 50, 150, Shape::ZeroRuns},
      {300, 7, 100, 200, Shape::Random},  {7, 300, 100, 200, Shape::Nines},   {1000, 1000, 1, 100, Shape::Random},
      {2000, 30, 1500, 1900, Shape::Random}, {40, 1, 1, 10, Shape::Nines},     {45, 3, 2, 12, Shape::Random},
      {45, 3, 2, 12, Shape::Nines},
  };
  // trunc_quotient's residuals: n and h = trunc_quotient_half(n), both deltas.
  for (int n : {16, 35, 131, 1027, 4099, 65538}) {
    const int h = trunc_quotient_half(n), klo = h > 13 ? h - 12 : 1;
    for (int delta : {0, 1}) cases.push_back({n, h, klo + delta, n + 2 + delta, delta ? Shape::Nines : Shape::Random});
  }
  // The reciprocal's residuals 1 - d x: d's b limbs by x's a, places a - 2 ... b + 2.
  int s[32];
  const int steps = trunc_reciprocal_schedule(TRUNC_CAP, s);
  for (int j = 0; j < steps && s[j + 1] <= 20000; ++j)
    cases.push_back({s[j + 1], s[j], s[j] - 2, s[j + 1] + 2, j % 2 ? Shape::Nines : Shape::Random});
  const uint64_t seed = 0x77b1;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  int against = 0;
  for (const C& c : cases) {
    SCOPED_TRACE(testing::Message() << "la " << c.la << " lb " << c.lb << " places " << c.lo << " ... " << c.hi
                                    << " N " << trunc_mul_window_length(c.la, c.lb, c.lo, c.hi));
    const std::vector<int16_t> a = trunc_record(make_limbs(rng, c.la, 10000, c.sh), 5, c.la);
    const std::vector<int16_t> b = trunc_record(make_limbs(rng, c.lb, 10000, c.sh), -3, c.lb);
    std::vector<int16_t> out(c.hi - c.lo + 2, kPattern16);
    trunc_mul_window(a.data(), b.data(), c.la, c.lb, c.lo, c.hi, out.data(), scratch.data());
    EXPECT_EQ(out.back(), kPattern16);
    for (int k = 0; k <= c.hi - c.lo; ++k) ASSERT_TRUE(out[k] >= 0 && out[k] <= 9999) << "place " << c.lo + k;
    const long below = window_below(a, b, c.la, c.lb, c.lo, c.hi, out);
    EXPECT_TRUE(below == 0 || below == 1) << "floor - window " << below;
    // With b's spectrum given (b shorter than the transform): the same places.
    const int N = trunc_mul_window_length(c.la, c.lb, c.lo, c.hi);
    if (c.lb < N) {
      std::vector<double> spectrum(N);
      trunc_cyclic_spectrum(b.data(), c.lb, N, spectrum.data());
      const std::vector<double> kept = spectrum;
      std::vector<int16_t> got(c.hi - c.lo + 2, kPattern16);
      trunc_mul_window_against(a.data(), b.data(), spectrum.data(), c.la, c.lb, c.lo, c.hi, got.data(),
                               scratch.data(), N);
      EXPECT_EQ(got, out);
      EXPECT_TRUE(std::equal(kept.begin(), kept.end(), spectrum.begin(),
                             [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }));
      ++against;
    }
  }
  EXPECT_GE(against, 20);
}

TEST(TruncMulWindow, FullSizeResidualOnEveryTier) {
  const int n = TRUNC_CAP, h = trunc_quotient_half(n);
  const uint64_t seed = 0x77b2;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::vector<double>& scratch = dirty_scratch();
  on_every_tier([&] {
    std::mt19937_64 rng(seed);
    for (Shape sh : {Shape::Random, Shape::Nines}) {
      const std::vector<int16_t> a = trunc_record(make_limbs(rng, n, 10000, sh), 997000, n);
      const std::vector<int16_t> b = trunc_record(make_limbs(rng, h, 10000, sh), -2, h);
      const int lo = h - 12, hi = n + 2;
      std::vector<int16_t> out(hi - lo + 2, kPattern16);
      trunc_mul_window(a.data(), b.data(), n, h, lo, hi, out.data(), scratch.data());
      EXPECT_EQ(out.back(), kPattern16);
      const long below = window_below(a, b, n, h, lo, hi, out);
      EXPECT_TRUE(below == 0 || below == 1) << shape_name(sh) << ": floor - window " << below;
      // The reciprocal's last residual: a's n limbs by b's h, places h - 2 ... n + 2,
      // b's spectrum given.
      const int rlo = h - 2, N = trunc_mul_window_length(n, h, rlo, hi);
      EXPECT_EQ(N, 1 << 18);
      double* spectrum = scratch.data() + N;
      trunc_cyclic_spectrum(b.data(), h, N, spectrum);
      std::vector<int16_t> res(hi - rlo + 2, kPattern16);
      trunc_mul_window_against(a.data(), b.data(), spectrum, n, h, rlo, hi, res.data(), scratch.data(), N);
      EXPECT_EQ(res.back(), kPattern16);
      const long res_below = window_below(a, b, n, h, rlo, hi, res);
      EXPECT_TRUE(res_below == 0 || res_below == 1) << shape_name(sh) << ": floor - residual " << res_below;
    }
  });
}

}  // namespace
