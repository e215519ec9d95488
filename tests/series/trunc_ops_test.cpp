// SPDX-License-Identifier: MIT
// trunc_add_shifted, trunc_shift, trunc_pow10_double.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "series/series_internal.h"
#include "tests/support/tiers.h"
#include "tests/support/oracle.h"

namespace {

using Limbs = std::vector<int32_t>;

// A TruncNum with length word L and the given stored limbs, then `room` units of -1.
std::vector<TruncNum> make_trunc(int32_t L, const Limbs& l, size_t room) {
  std::vector<TruncNum> r(2 + l.size() + room, -1);
  trunc_len_set(r.data(), L);
  for (size_t i = 0; i < l.size(); i++) r[i + 2] = (TruncNum)l[i];
  return r;
}

Limbs stored_limbs(const std::vector<TruncNum>& r, size_t count) { return Limbs(r.begin() + 2, r.begin() + 2 + count); }

TEST(TruncAddShifted, Table) {
  const struct {
    int cap;
    int32_t LX;
    Limbs x;
    int32_t LY;
    Limbs y;
    int32_t want_L;
    Limbs want;
  } cases[] = {
      // Only Y's leading limb lies within X's stored limbs; the carry runs out of the top at the cap.
      {4, 6, {9999, 9999, 9999, 9999}, 3, {1, 2, 3}, 7, {1, 0, 0, 0}},
      // L_X - L_Y at or above the cap: nothing added.
      {4, 9, {1, 2, 3, 4}, 5, {9999, 9999, 9999, 9999}, 9, {1, 2, 3, 4}},
      {4, 12, {1, 2, 3, 4}, 5, {9999, 9999, 9999, 9999}, 12, {1, 2, 3, 4}},
      // Below the cap the record grows by a limb.
      {TRUNC_CAP, 1, {9999}, 1, {1}, 2, {1, 0}},
      {TRUNC_CAP, 3, {5, 9999, 9999}, 1, {1}, 3, {6, 0, 0}},
      {TRUNC_CAP, 3, {1234, 5678, 9012}, 2, {8765, 4321}, 3, {1235, 4444, 3333}},
      // Equal lengths at the cap: o = 0 throughout, the last stored limb is lost.
      {3, 5, {9000, 1, 2}, 5, {1000, 3, 4}, 6, {1, 0, 4}},
      // Above the cap with a partial overlap: Y limbs 1..2 meet X limbs 3..4.
      {4, 10, {1, 2, 9999, 9999}, 8, {1, 1, 7}, 10, {1, 3, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "cap " << c.cap << " LX " << c.LX << " LY " << c.LY);
    std::vector<TruncNum> X = make_trunc(c.LX, c.x, 3), Y = make_trunc(c.LY, c.y, 0);
    trunc_add_shifted(X.data(), Y.data(), c.LX, c.LY, c.cap);
    EXPECT_EQ(trunc_len_get(X.data()), c.want_L);
    EXPECT_EQ(stored_limbs(X, c.want.size()), c.want);
    EXPECT_EQ(X[2 + c.want.size()], -1) << "unit after the stored limbs";
  }
}

// Random magnitudes around the cap: the stored limbs of X + (Y with every limb
// below X's last stored limb dropped), growth dropping the last limb at the cap.
TEST(TruncAddShifted, RandomAgainstGmp) {
  const unsigned seed = 31337;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  mpz_t xs, ys, sum;
  mpz_inits(xs, ys, sum, nullptr);
  for (int iter = 0; iter < 600; iter++) {
    const int cap = 1 + rng() % 12;
    const int32_t LX = 1 + rng() % 20, LY = 1 + rng() % LX;
    const int SX = LX < cap ? LX : cap, SY = LY < cap ? LY : cap;
    Limbs x(SX), y(SY);
    for (auto& l : x) l = (iter % 3 == 0) ? 9999 : rng() % 10000;
    for (auto& l : y) l = (iter % 5 == 0) ? 9999 : rng() % 10000;
    x[0] = x[0] ? x[0] : 1;
    y[0] = y[0] ? y[0] : 1;
    std::vector<TruncNum> X = make_trunc(LX, x, 2), Y = make_trunc(LY, y, 0);
    // Reference: X's stored limbs are units of 10000^(LX - SX); Y in those units, truncated.
    mpz_from_trunc_limbs(xs, X.data(), SX);
    mpz_from_trunc_limbs(ys, Y.data(), SY);
    const long ey = (long)(LY - SY) - (long)(LX - SX);  // Y's unit over X's, in limbs
    mpz_t p;
    mpz_init(p);
    if (ey >= 0) {
      mpz_ui_pow_ui(p, 10000, ey);
      mpz_mul(ys, ys, p);
    } else {
      mpz_ui_pow_ui(p, 10000, -ey);
      mpz_tdiv_q(ys, ys, p);
    }
    mpz_add(sum, xs, ys);
    Limbs want = mpz_digits(sum, 10000);
    int32_t want_L = LX;
    if ((int)want.size() > SX) {
      want_L = LX + 1;
      if (SX == cap) want.pop_back();
    }
    mpz_clear(p);
    trunc_add_shifted(X.data(), Y.data(), LX, LY, cap);
    ASSERT_EQ(trunc_len_get(X.data()), want_L) << "iteration " << iter;
    ASSERT_EQ(stored_limbs(X, want.size()), want) << "iteration " << iter;
    ASSERT_EQ(X[2 + want.size()], -1) << "iteration " << iter;
  }
  mpz_clears(xs, ys, sum, nullptr);
}

// The add pass on both paths on the same limbs: lengths around the wide
// pass's groups of eight and long ones; random limbs, sums of 9999 in every
// place but the last (whose 10000 sends a carry through all of them), and
// all 9999 on both sides.  The portable pass is the one checked against GMP above.
TEST(TruncAddShifted, BothPathsOfTheAddPassAgree) {
  if (cpu_tier_best() == CPU_TIER_PORTABLE) GTEST_SKIP() << "this machine runs the portable tier only";
  run_tier(cpu_tier_best());
  const unsigned seed = 31338;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  for (int hi : {2, 8, 9, 15, 16, 17, 33, 100, 1000})
    for (int o : {0, 1, 5})
      for (int kind = 0; kind < 3; kind++) {
        if (o >= hi) continue;
        SCOPED_TRACE(testing::Message() << "hi " << hi << " o " << o << " kind " << kind);
        std::vector<TruncNum> x(hi + 1, -1), y(hi + 1, -1);
        for (int j = 1; j <= hi; j++) x[j] = (TruncNum)(kind == 2 ? 9999 : rng() % 10000);
        for (int j = o + 1; j <= hi; j++) y[j - o] = (TruncNum)(kind == 0 ? rng() % 10000 : kind == 2 ? 9999 : 9999 - x[j]);
        if (kind == 1) {
          x[hi] = (TruncNum)(1 + rng() % 9999);
          y[hi - o] = (TruncNum)(10000 - x[hi]);
        }
        std::vector<TruncNum> a = x, b = x;
        const int ca = trunc_add_run_portable(a.data(), y.data(), hi, o);
        const int cb = trunc_add_run(b.data(), y.data(), hi, o);
        EXPECT_EQ(ca, cb);
        EXPECT_EQ(a, b);
        if (kind == 1) {
          EXPECT_EQ(ca, 1);
        }
      }
}

TEST(TruncShift, Table) {
  const struct {
    int cap;
    int32_t L;
    Limbs x;
    int32_t k;
    int32_t want_L;
    Limbs want;
  } cases[] = {
      {4, 3, {1, 2, 3}, 3, 5, {1, 2, 3, 0}},
      {4, 3, {1, 2, 3}, 1, 3, {1, 2, 3}},
      {8, 3, {1, 2, 3}, 4, 6, {1, 2, 3, 0, 0, 0}},
      {4, 6, {1, 2, 3, 4}, 100, 105, {1, 2, 3, 4}},
      {TRUNC_CAP, 2, {77, 1}, 5, 6, {77, 1, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<TruncNum> X = make_trunc(c.L, c.x, 6);
    trunc_shift(X.data(), c.k, c.cap);
    EXPECT_EQ(trunc_len_get(X.data()), c.want_L);
    EXPECT_EQ(stored_limbs(X, c.want.size()), c.want);
    EXPECT_EQ(X[2 + c.want.size()], -1);
  }
}

TEST(TruncShift, IsTheProductByAPowerOf10000) {
  // The series driver forms D = R B for x = 10 as trunc_shift(B, L_R): the
  // record trunc_mul gives for R = 10000^(L_R - 1), with B past the cap and
  // below it (random, all 9999s) and R = 10000^262144 as the final division has it.
  const uint64_t seed = 0x6b78910;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  std::vector<TruncNum> R(2 + TRUNC_CAP, 0);
  trunc_len_set(R.data(), 262145);
  R[2] = 1;
  for (int32_t LB : {1000000, 262143, 200000, 7}) {
    for (Shape sh : {Shape::Random, Shape::Nines}) {
      SCOPED_TRACE(testing::Message() << "L_B " << LB << " " << shape_name(sh));
      const int sb = LB < TRUNC_CAP ? LB : TRUNC_CAP;
      std::vector<TruncNum> B = trunc_record(make_limbs(rng, sb, 10000, sh), LB, TRUNC_CAP);
      std::vector<TruncNum> by_mul = B, by_shift = B;
      trunc_mul(R.data(), by_mul.data(), by_mul.data(), 262145, LB, 262145 + LB, scratch.data(), TRUNC_CAP);
      trunc_shift(by_shift.data(), 262145, TRUNC_CAP);
      ASSERT_EQ(trunc_len_get(by_shift.data()), trunc_len_get(by_mul.data()));
      ASSERT_TRUE(by_shift == by_mul);
    }
  }
}

TEST(TruncPow10Double, TheSeriesDriverChain) {
  // 10^131072 = 10000^32768 as the exact stage leaves it for x = 10.
  std::vector<TruncNum> P(2 + TRUNC_CAP + 4, -1);
  trunc_len_set(P.data(), 32769);
  P[2] = 1;
  for (int i = 1; i < 32769; i++) P[2 + i] = 0;
  for (int32_t want : {65537, 131073, 262145}) {
    trunc_pow10_double(P.data(), TRUNC_CAP);
    ASSERT_EQ(trunc_len_get(P.data()), want);
    const int s = want < TRUNC_CAP ? want : TRUNC_CAP;
    EXPECT_EQ(P[2], 1);
    for (int i = 1; i < s; i++) ASSERT_EQ(P[2 + i], 0) << "limb " << i + 1 << " of 10000^" << want - 1;
    EXPECT_EQ(P[2 + s], -1) << "unit after the stored limbs";
  }
  EXPECT_EQ(trunc_list_size(P.data(), 1, TRUNC_CAP), TRUNC_CAP + 2);
}

TEST(TruncPow10Double, SmallCap) {
  const struct {
    int cap;
    int32_t L, want_L;
    int stored;
  } cases[] = {{4, 1, 1, 1}, {4, 2, 3, 3}, {4, 3, 5, 4}, {4, 5, 9, 4}, {8, 3, 5, 5}};
  for (const auto& c : cases) {
    const int s0 = c.L < c.cap ? c.L : c.cap;
    Limbs l(s0, 0);
    l[0] = 1;
    std::vector<TruncNum> P = make_trunc(c.L, l, 6);
    trunc_pow10_double(P.data(), c.cap);
    EXPECT_EQ(trunc_len_get(P.data()), c.want_L);
    Limbs want(c.stored, 0);
    want[0] = 1;
    EXPECT_EQ(stored_limbs(P, c.stored), want);
    EXPECT_EQ(P[2 + c.stored], -1);
  }
}

}  // namespace
