// SPDX-License-Identifier: MIT
// exact_add_shifted, exact_mul_pow10 (and its digit part), exact_pow10_double.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "series/series_internal.h"
#include "tests/support/tiers.h"
#include "tests/support/oracle.h"

namespace {

using Limbs = std::vector<int32_t>;

// A record with room to grow, followed by guard words.
std::vector<ExactNum> make_record(const Limbs& l, size_t room) {
  // Word 0 is the limb count and the limbs follow, base 100000 and most significant first. The
  // fill of -1 can't be a limb, so any word past the record that still holds -1 was not written.
  // With room 0 there is no such word.
  std::vector<ExactNum> r(1 + l.size() + room, -1);
  r[0] = (int32_t)l.size();
  for (size_t i = 0; i < l.size(); i++) r[i + 1] = l[i];
  return r;
}

// The shorter operand lines up with the low end of the longer one: {7, 0, 5} + {99999, 99999} adds
// nothing directly to the 7, which becomes 8 through the carry alone. A carry out of the top limb
// makes the record one limb longer, as in {99999, 99999} + {1} = {1, 0, 0}.
TEST(ExactAddShifted, Table) {
  const struct {
    Limbs x, y, want;
  } cases[] = {
      {{99999, 99999}, {1}, {1, 0, 0}},
      {{50000}, {50000}, {1, 0}},
      {{1, 99999, 99999}, {1}, {2, 0, 0}},
      {{12345, 67890}, {11111, 22222}, {23456, 90112}},
      {{99999, 99999, 99999}, {99999, 99999, 99999}, {1, 99999, 99999, 99998}},
      {{7, 0, 5}, {99999, 99999}, {8, 0, 4}},
      {{3}, {4}, {7}},
  };
  for (const auto& c : cases) {
    std::vector<ExactNum> X = make_record(c.x, 4);
    std::vector<ExactNum> Y = make_record(c.y, 0);
    exact_add_shifted(X.data(), Y.data(), X[0], Y[0]);
    EXPECT_EQ(exact_limbs(X.data()), c.want);
    EXPECT_EQ(X[1 + c.want.size()], -1) << "guard after the sum";
  }
}

// Random and structured operands of every relative length, against GMP.
TEST(ExactAddShifted, RandomAgainstGmp) {
  const unsigned seed = 777001;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  mpz_t x, y, s;
  mpz_inits(x, y, s, nullptr);
  for (int iter = 0; iter < 400; iter++) {
    // t is drawn from 1 .. n, so the addend is never longer than the number it is added to.
    int n = 1 + rng() % 40, t = 1 + rng() % n;
    // The two shape indices run through all 16 pairs in every 16 iterations.
    mpz_random_exact(x, n, iter % 4, rng);
    mpz_random_exact(y, t, (iter / 4) % 4, rng);
    mpz_add(s, x, y);
    // Count word, n limbs, one limb for a carry out of the top, and at least one guard word after
    // that.
    std::vector<ExactNum> X(n + 4, -1), Y(t + 1);
    exact_from_mpz(X.data(), x);
    exact_from_mpz(Y.data(), y);
    exact_add_shifted(X.data(), Y.data(), n, t);
    std::vector<ExactNum> want(n + 3, -1);
    exact_from_mpz(want.data(), s);
    ASSERT_EQ(exact_limbs(X.data()), exact_limbs(want.data())) << "iteration " << iter;
    ASSERT_EQ(X[X[0] + 1], -1) << "iteration " << iter;
  }
  mpz_clears(x, y, s, nullptr);
}

// The add pass on every tier, inside exact_add_shifted, against GMP: lengths
// around the wide pass's groups of eight limbs and long ones, with
// mpz_random_exact's shapes and with shared limbs whose sums are all 99999
// but the last (a carry runs through every limb) or all 199998.
TEST(ExactAddShifted, EveryTierAgainstGmp) {
  const unsigned seed = 777002;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  mpz_t x, y, s;
  mpz_inits(x, y, s, nullptr);
  // extra is the number of limbs x has above y, where only a carry can change anything; with extra
  // = 0 a carry out of the shared limbs lengthens the record at once.
  for (int t : {1, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 1000})
    for (int extra : {0, 1, 5})
      for (int kind = 0; kind < 6; kind++) {
        const int n = t + extra;
        SCOPED_TRACE(testing::Message() << "n " << n << " t " << t << " kind " << kind);
        if (kind < 4) {
          mpz_random_exact(x, n, kind, rng);
          mpz_random_exact(y, t, (kind + 1) % 4, rng);
        } else {
          Limbs xl(n), yl(t);
          for (int i = 0; i < n; i++) xl[i] = kind == 5 ? 99999 : 1 + (int)(rng() % 99998);
          // Index n - t + i pairs the low ends. For kind 4 each x limb is 1 .. 99998, so its
          // complement to 99999 is a valid limb too.
          for (int i = 0; i < t; i++) yl[i] = kind == 5 ? 99999 : 99999 - xl[n - t + i];
          // 100000 leaves 0 and carries 1, which turns the next 99999 into 100000, and so on up to
          // the top shared limb.
          if (kind == 4) yl[t - 1] = 100000 - xl[n - 1];  // the last sum is 100000
          mpz_from_exact(x, make_record(xl, 0).data());
          mpz_from_exact(y, make_record(yl, 0).data());
        }
        mpz_add(s, x, y);
        std::vector<ExactNum> want(n + 3, -1);
        exact_from_mpz(want.data(), s);
        // The sum overwrites X, so both operands are rebuilt for each tier; the expected value
        // does not depend on the tier and is computed once.
        on_every_tier([&] {
          std::vector<ExactNum> X(n + 4, -1), Y(t + 1);
          exact_from_mpz(X.data(), x);
          exact_from_mpz(Y.data(), y);
          exact_add_shifted(X.data(), Y.data(), n, t);
          ASSERT_EQ(exact_limbs(X.data()), exact_limbs(want.data()));
          ASSERT_EQ(X[X[0] + 1], -1) << "guard after the sum";
        });
      }
  run_tier(cpu_tier_best());
  mpz_clears(x, y, s, nullptr);
}

// A power of ten 10^e as an ExactNum.
std::vector<ExactNum> pow10_record(int e) {
  // 10^e is 10^(e mod 5) followed by e / 5 zero limbs: e = 32 gives 100 and six zeros.
  Limbs l(e / 5 + 1, 0);
  l[0] = ipow(10, e % 5);
  return make_record(l, 0);
}

// The product has either as many limbs as the factor plus the power's zero limbs, or one more when
// the leading digits spill over: 5 * 10^4 stays {50000}, while 12345 * 10^4 = 123450000 becomes
// {1234, 50000}.
TEST(ExactMulPow10, Table) {
  const struct {
    Limbs f;
    int e;
    Limbs want;
  } cases[] = {
      {{12345}, 4, {1234, 50000}},
      {{5}, 4, {50000}},
      {{7}, 8, {7000, 0}},
      {{99999, 99999}, 1, {9, 99999, 99990}},
      {{1, 0, 1}, 32, {100, 0, 100, 0, 0, 0, 0, 0, 0}},
      {{3}, 5, {3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.e);
    std::vector<ExactNum> P = pow10_record(c.e), F = make_record(c.f, 0);
    std::vector<ExactNum> O(c.f.size() + P[0] + 4, -1);
    exact_mul_pow10(P.data(), F.data(), O.data());
    EXPECT_EQ(exact_limbs(O.data()), c.want);
    EXPECT_EQ(O[O[0] + 1], -1);
  }
}

TEST(ExactMulPow10, RandomAgainstGmp) {
  const unsigned seed = 424242;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  mpz_t f, p, r;
  mpz_inits(f, p, r, nullptr);
  for (int iter = 0; iter < 300; iter++) {
    int w = 1 + rng() % 30, e = (int)(rng() % 200);
    mpz_random_exact(f, w, iter % 4, rng);
    mpz_ui_pow_ui(p, 10, e);
    mpz_mul(r, f, p);
    // P comes first because the sizes of O and want use its count. The product has at most w +
    // P[0] limbs, which leaves a guard word even then.
    std::vector<ExactNum> P = pow10_record(e), F(w + 1), O(w + P[0] + 3, -1), want(w + P[0] + 3);
    exact_from_mpz(F.data(), f);
    exact_from_mpz(want.data(), r);
    exact_mul_pow10(P.data(), F.data(), O.data());
    ASSERT_EQ(exact_limbs(O.data()), exact_limbs(want.data())) << "iteration " << iter << " e " << e;
    ASSERT_EQ(O[O[0] + 1], -1);
    // The digit part alone: F 10^(e mod 5), from P's leading limb.
    mpz_ui_pow_ui(p, 10, e % 5);
    mpz_mul(r, f, p);
    exact_from_mpz(want.data(), r);
    // The full product just written can be longer than the digit part, so its limbs must be
    // cleared for the guard check below to mean anything.
    std::fill(O.begin(), O.end(), -1);
    exact_mul_pow10_digits(P.data(), F.data(), O.data());
    ASSERT_EQ(exact_limbs(O.data()), exact_limbs(want.data())) << "digits, iteration " << iter << " e " << e;
    ASSERT_EQ(O[O[0] + 1], -1);
  }
  mpz_clears(f, p, r, nullptr);
}

TEST(ExactPow10Double, ChainFromTheLeafPowerRecord) {
  // 10^2 doubled 16 times, as the exact stage does for x = 10.
  std::vector<ExactNum> P(1 + 30000, -1);
  // The record is doubled in place, so P is sized from the start for the last power, 10^131072,
  // with 131072 / 5 + 1 = 26215 limbs.
  P[0] = 1;
  P[1] = 100;
  const Limbs first[] = {{10000}, {1000, 0}, {10, 0, 0, 0}, {100, 0, 0, 0, 0, 0, 0}};
  int e = 2;
  for (int step = 0; step < 16; step++) {
    exact_pow10_double(P.data());
    e *= 2;
    if (step < 4) {
      EXPECT_EQ(exact_limbs(P.data()), first[step]);
    }
    std::vector<ExactNum> want = pow10_record(e);
    ASSERT_EQ(exact_limbs(P.data()), exact_limbs(want.data())) << "10^" << e;
    ASSERT_EQ(P[P[0] + 1], -1);
  }
  EXPECT_EQ(P[0], 26215);  // 10^131072
  EXPECT_EQ(P[1], 100);
}

// These exponents take in all five leading limbs 1, 10, 100, 1000 and 10000. Up to 100 the square
// still fits one limb; from 1000 on it needs two, as 10^3 = {1000} doubles to 10^6 = {10, 0}.
TEST(ExactPow10Double, EveryLeadingLimb) {
  for (int e = 1; e < 40; e++) {
    std::vector<ExactNum> P = pow10_record(e);
    // Room for the count, the 2e / 5 + 1 limbs of the result and two spare words, made before the
    // call because the doubling grows the record where it stands.
    P.resize(1 + 2 * e / 5 + 1 + 2, -1);
    exact_pow10_double(P.data());
    std::vector<ExactNum> want = pow10_record(2 * e);
    EXPECT_EQ(exact_limbs(P.data()), exact_limbs(want.data())) << "10^" << e;
  }
}

}  // namespace
