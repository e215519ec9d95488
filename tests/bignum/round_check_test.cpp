// SPDX-License-Identifier: MIT
// The round-off check of the transform products: every rounding step takes the
// distance of its value from the nearest integer, and a pass that saw more than
// ROUND_LIMIT = 0.25 stops the process with "error05\n" on standard output and
// exit status 1.
//
// The step and the runs are tried on values set by hand.  Each product member
// is tried on a real transform whose backward result is disturbed at one
// chosen place: this executable is linked with --wrap for real_dft and the
// convolutions of fft/real_conv.h (each of which ends in one backward
// transform), and the wrappers below add delta * N/2 (delta after scaling) to
// one value of one backward transform.  A disturbance of 0.3 either way must stop the product,
// one of 0.2 must leave it exactly as it was.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "fft/fft.h"
#include "tests/support/oracle.h"

namespace {

// Backward transform number `call` (counted from arming, 1 first; 0 = never)
// gets delta * n/2 added at `index`.
struct Disturbance {
  int call = 0;
  int index = 0;
  double delta = 0;
};
Disturbance g_disturbance;
int g_backward_calls = 0;

void arm(int call, int index, double delta) {
  g_disturbance = {call, index, delta};
  g_backward_calls = 0;
}

// After a backward transform of n doubles into a.
void disturb_backward(int n, double* a) {
  if (++g_backward_calls == g_disturbance.call) a[g_disturbance.index] += g_disturbance.delta * (n / 2);
}

}  // namespace

#include "tests/support/backward_wraps.h"

namespace {

void stdout_to_stderr() {
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

// ---- the rounding step ----

TEST(RoundCheck, StepTakesTheDistanceFromTheNearestInteger) {
  // x is the scaled convolution value; the distance is |x - round(x)| (up to
  // the rounding of x + 0.5 + carry), whatever the carry and accumulator add.
  const struct {
    double x, distance;
  } table[] = {
      {7.0, 0},         {7.3, 0.3},           {6.7, 0.3},           {7.2, 0.2},
      {6.8, 0.2},       {0.25, 0.25},         {-0.3, 0.3},          {99999.49, 0.49},
      {4.0e14, 0},      {4.0e14 + 0.125, 0.125}, {2.0e15 + 0.25, 0.25}, {2.0e15 + 0.5, 0.5},
      // From 2^51 on a double holds no half: such a value fails outright.
      {2251799813685248.0, 1}, {3.0e15, 1}, {-3.0e15, 1},
  };
  for (const auto& t : table)
    for (int64_t carry_in : {int64_t{0}, int64_t{12}, int64_t{987654321}})
      for (double acc : {0.0, 9999.0}) {
        SCOPED_TRACE(testing::Message() << "x " << t.x << " carry " << carry_in << " acc " << acc);
        const double tol = 1e-6;  // v = x + 0.5 + carry is rounded near 10^9 too
        double worst = 0;
        int64_t c = carry_in;
        exact_round_place(t.x, acc, &c, &worst);
        EXPECT_NEAR(worst, t.distance, tol);
        worst = 0;
        c = carry_in;
        trunc_round_place(t.x, acc, &c, &worst);
        EXPECT_NEAR(worst, t.distance, tol);
        if (acc == 0) {
          worst = 0;
          c = carry_in;
          exact_round_place(t.x, &c, &worst);
          EXPECT_NEAR(worst, t.distance, tol);
          worst = 0;
          c = carry_in;
          trunc_round_place(t.x, &c, &worst);
          EXPECT_NEAR(worst, t.distance, tol);
        }
        // A running maximum: a nearer value does not lower it.
        worst = 0.75;
        c = carry_in;
        exact_round_place(t.x, acc, &c, &worst);
        EXPECT_EQ(worst, t.distance > 0.75 ? t.distance : 0.75);
      }
}

TEST(RoundCheck, NanFailsOutright) {
  double worst = 0;
  transform_round_track(std::numeric_limits<double>::quiet_NaN(), &worst);
  EXPECT_EQ(worst, 1.0);
}

TEST(RoundCheck, StepStillRoundsToNearest) {
  // The place value and carry are those of round(x) + carry_in, in both bases.
  double worst = 0;
  int64_t c = 3;
  EXPECT_EQ(exact_round_place(123456.7, &c, &worst), 23460);  // 123457 + 3
  EXPECT_EQ(c, 1);
  c = 0;
  EXPECT_EQ(trunc_round_place(19999.2, 1.0, &c, &worst), 0);  // 19999 + 1
  EXPECT_EQ(c, 2);
  EXPECT_NEAR(worst, 0.3, 1e-9);
}

TEST(RoundCheckDeathTest, LimitIsAQuarter) {
  transform_round_check(0);
  transform_round_check(0.125);
  transform_round_check(0.25);
  const double just_above = std::nextafter(0.25, 1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double worst : {just_above, 0.3, 0.5, inf, nan}) {
    SCOPED_TRACE(worst);
    EXPECT_EXIT(
        {
          stdout_to_stderr();
          transform_round_check(worst);
        },
        testing::ExitedWithCode(1), "^error05\n$");
  }
}

// ---- the runs: place by place below 32 places, eight stretches above ----

TEST(RoundCheckDeathTest, RunsStopAtADistanceAboveAQuarterAnywhere) {
  const uint64_t seed = 0x6b78705;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  const double scale = 2.0 / 4096;
  // n = 1003: stretches of 126 places starting at 1003, 877 and 751, then of
  // 125 starting at 625, 500, ..., 125 (the last one ends at place 1); the
  // four places above each stretch start are its chain's warm-up on the wide
  // tier.
  const struct {
    int n;
    std::vector<int> places;
  } runs[] = {{5, {5, 3, 1}},
              {31, {31, 16, 1}},
              {32, {32, 29, 4, 1}},
              {1003, {1003, 878, 877, 876, 625, 624, 503, 129, 128, 126, 125, 2, 1}}};
  for (const auto& run : runs)
    for (int place : run.places) {
      SCOPED_TRACE(testing::Message() << "n " << run.n << " disturbed place " << place);
      std::vector<double> w(run.n + 1);
      for (double& x : w) x = static_cast<double>(rng() >> 24) / scale;  // integers below 2^40
      const std::vector<double> sound = w;
      std::vector<int32_t> want32(run.n + 1, kPattern32);
      std::vector<int16_t> want16(run.n + 1, kPattern16);
      const int64_t carry32 = exact_round_run(sound.data(), scale, 0, want32.data(), run.n, 1);
      const int64_t carry16 = trunc_round_run(sound.data(), scale, 0, want16.data(), run.n, 1);

      for (double delta : {0.2, -0.2}) {
        SCOPED_TRACE(delta);
        w = sound;
        w[place] += delta / scale;
        std::vector<int32_t> got32(run.n + 1, kPattern32);
        std::vector<int16_t> got16(run.n + 1, kPattern16);
        EXPECT_EQ(exact_round_run(w.data(), scale, 0, got32.data(), run.n, 1), carry32);
        EXPECT_EQ(trunc_round_run(w.data(), scale, 0, got16.data(), run.n, 1), carry16);
        EXPECT_EQ(got32, want32);
        EXPECT_EQ(got16, want16);
      }
      for (double delta : {0.3, -0.3}) {
        SCOPED_TRACE(delta);
        w = sound;
        w[place] += delta / scale;
        std::vector<int32_t> out32(run.n + 1);
        std::vector<int16_t> out16(run.n + 1);
        EXPECT_EXIT(
            {
              stdout_to_stderr();
              exact_round_run(w.data(), scale, 0, out32.data(), run.n, 1);
            },
            testing::ExitedWithCode(1), "^error05\n$");
        EXPECT_EXIT(
            {
              stdout_to_stderr();
              trunc_round_run(w.data(), scale, 0, out16.data(), run.n, 1);
            },
            testing::ExitedWithCode(1), "^error05\n$");
      }
    }
}

// ---- every product member, on a disturbed backward transform ----

std::vector<double>& scratch() {
  static std::vector<double> s(FFT_SCRATCH_DOUBLES);
  return s;
}

std::vector<int32_t> exact_operand(std::mt19937_64& rng, int n) {
  return exact_record(make_limbs(rng, n, 100000, Shape::Random), n);
}
std::vector<int16_t> trunc_operand(std::mt19937_64& rng, int n) {
  std::vector<int32_t> limbs = make_limbs(rng, n, 10000, Shape::Random);
  limbs[0] = 5000;  // >= 100: a square's leading place is nonzero
  return trunc_record(limbs, n, n);
}

struct ProductRow {
  const char* what;
  int call;   // backward transform to disturb, 1 = the first of the product
  int index;  // work-area index of the place, N - (places) - 2 + place
  std::function<std::vector<int32_t>()> product;
};

template <typename Limb>
std::vector<int32_t> widen(const std::vector<Limb>& v) {
  return std::vector<int32_t>(v.begin(), v.end());
}

TEST(RoundCheckDeathTest, EveryProductMemberStopsOnADisturbedPlace) {
  const uint64_t seed = 0x6b78706;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  const std::vector<int32_t> ea = exact_operand(rng, 300), eb = exact_operand(rng, 200);
  const std::vector<int32_t> el = exact_operand(rng, 1000), es = exact_operand(rng, 100);
  const std::vector<int16_t> ta = trunc_operand(rng, 300), tb = trunc_operand(rng, 200);
  const std::vector<int16_t> tl = trunc_operand(rng, 1000), ts = trunc_operand(rng, 100);
  double* s = scratch().data();

  const auto exact_mul_one = [&] {
    std::vector<int32_t> d(600, kPattern32);
    exact_mul_fft(ea.data(), eb.data(), d.data(), s);
    return d;
  };
  const auto exact_blocked = [&] {
    std::vector<int32_t> d(1200, kPattern32);
    exact_mul_fft_blocked(el.data(), es.data(), d.data(), s, 256);
    return d;
  };
  const auto exact_sq = [&](int count) {
    return [&, count] {
      std::vector<int32_t> src = ea;
      src.resize(700, kPattern32);
      exact_square(src.data(), src.data(), 300, count, s);
      return src;
    };
  };
  const auto trunc_mul_one = [&] {
    std::vector<int16_t> d(600, kPattern16);
    trunc_mul_fft(ta.data(), tb.data(), d.data(), 300, 200, 400, s);
    return widen(d);
  };
  const auto trunc_blocked = [&] {
    std::vector<int16_t> d(1200, kPattern16);
    trunc_mul_fft_blocked(tl.data(), ts.data(), d.data(), 1000, 100, 1100, s, 256);
    return widen(d);
  };
  const auto trunc_sq = [&] {
    std::vector<int16_t> d(600, kPattern16);
    trunc_square_fft(ta.data(), d.data(), 300, 400, s);
    return widen(d);
  };

  // Transform lengths: 300 x 200 and squares of 300 limbs N = 1024; the
  // blocked products N = 256, blocks of 127 limbs (eight blocks, the last of 111).
  const ProductRow rows[] = {
      {"exact_mul_fft, place 250 of 500", 1, 1024 - 502 + 250, exact_mul_one},
      {"exact_mul_fft, place 500 (least significant)", 1, 1024 - 502 + 500, exact_mul_one},
      {"exact_mul_fft_blocked, block 1, place 200 (added to the accumulator)", 1, 256 - 229 + 200, exact_blocked},
      {"exact_mul_fft_blocked, block 2, place 60 (written)", 2, 256 - 229 + 60, exact_blocked},
      {"exact_square count 400, guard place 402", 1, 1024 - 602 + 402, exact_sq(400)},
      {"exact_square count 400, place 100", 1, 1024 - 602 + 100, exact_sq(400)},
      {"exact_square count 600, guard place 601 at index N-1", 1, 1023, exact_sq(600)},
      {"trunc_mul_fft lc 400, guard place 403", 1, 1024 - 502 + 403, trunc_mul_one},
      {"trunc_mul_fft lc 400, place 1", 1, 1024 - 502 + 1, trunc_mul_one},
      {"trunc_mul_fft_blocked, block 1, place 227 (added to the accumulator)", 1, 256 - 229 + 227, trunc_blocked},
      {"trunc_mul_fft_blocked, block 8, place 1 (written)", 8, 256 - 213 + 1, trunc_blocked},
      {"trunc_square_fft count 400, guard limb 404", 1, 1024 - 602 + 404, trunc_sq},
      {"trunc_square_fft count 400, limb 200", 1, 1024 - 602 + 200, trunc_sq},
  };
  for (const ProductRow& row : rows) {
    SCOPED_TRACE(row.what);
    arm(0, 0, 0);
    const std::vector<int32_t> sound = row.product();
    for (double delta : {0.2, -0.2}) {
      SCOPED_TRACE(delta);
      arm(row.call, row.index, delta);
      EXPECT_EQ(row.product(), sound);
      EXPECT_EQ(g_backward_calls >= row.call, true) << "the disturbed transform was never run";
    }
    for (double delta : {0.3, -0.3}) {
      SCOPED_TRACE(delta);
      EXPECT_EXIT(
          {
            stdout_to_stderr();
            arm(row.call, row.index, delta);
            row.product();
          },
          testing::ExitedWithCode(1), "^error05\n$");
    }
    arm(0, 0, 0);
  }
}

}  // namespace
