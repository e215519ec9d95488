// SPDX-License-Identifier: MIT
// trunc_reciprocal against GMP's floor(10000^k / d), and its schedule.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "tests/bignum/schedule_places.h"
#include "tests/support/oracle.h"
#include "tests/support/tiers.h"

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

// ---- trunc_reciprocal ----

// The stated bound, in units of x's last limb against floor(1/d) (d read to n
// limbs): at most one unit below or above; limb 1 of x is never zero and x's
// length word is 1 - L_d.
struct Outcome {
  long err;      // x - floor(1/d) in units of x's last limb
  int32_t lx;    // x's length word
  int32_t x1;    // x's leading limb
};

// Runs trunc_reciprocal on d (n stored limbs, length word len) and compares
// with floor(10000^e / D), D the integer of d's n limbs and e = 2n - len - Lx,
// which makes both sides n-limb integers: with r = 10000^e - X D for x's
// integer X, floor(10000^e / D) = X + floor(r / D), so the error is
// -floor(r / D), found with one product and a division with a small quotient.
// x and t are pre-filled with a pattern and guarded one unit past their room.
Outcome run_reciprocal(const std::vector<int32_t>& limbs, int32_t len, int n, double* scratch) {
  const std::vector<int16_t> d = trunc_record(limbs, len, n);
  std::vector<int16_t> x(n + 3, kPattern16), t(n + 3, kPattern16);
  trunc_reciprocal(d.data(), x.data(), t.data(), n, scratch);
  EXPECT_EQ(x[n + 2], kPattern16);
  EXPECT_EQ(t[n + 2], kPattern16);
  EXPECT_EQ(d, trunc_record(limbs, len, n));
  Outcome o;
  o.lx = trunc_len_get(x.data());
  o.x1 = x[2];
  Mpz D, X, r;
  mpz_from_limbs16(D, d.data() + 2, n);
  mpz_from_limbs16(X, x.data() + 2, n);
  mpz_ui_pow_ui(r, 10000, 2 * n - len - o.lx);
  mpz_submul(r, X, D);
  mpz_fdiv_q(r, r, D);
  mpz_neg(r, r);
  o.err = mpz_fits_slong_p(r) ? mpz_get_si(r) : 1L << 40;
  return o;
}

// The largest error seen above and below.
struct Range {
  long lo = 0, hi = 0;
  int count = 0;
  std::string str() const {
    return std::to_string(count) + " divisors, error " + std::to_string(lo) + " .. " + std::to_string(hi) + " units";
  }
};

testing::AssertionResult reciprocal_ok(const std::vector<int32_t>& limbs, int32_t len, int n, double* scratch,
                                       Range* seen) {
  const Outcome o = run_reciprocal(limbs, len, n, scratch);
  if (seen) {
    ++seen->count;
    seen->lo = std::min(seen->lo, o.err);
    seen->hi = std::max(seen->hi, o.err);
  }
  if (o.lx == 1 - len && o.x1 != 0 && o.err >= -1 && o.err <= 1) return testing::AssertionSuccess();
  testing::AssertionResult r = testing::AssertionFailure();
  r << "n " << n << " len " << len << ": length word " << o.lx << " (want " << 1 - len << "), leading limb " << o.x1
    << ", error " << o.err << " units (bound -1 .. 1); d =";
  for (int i = 0; i < std::min(n, 14); ++i) r << " " << limbs[i];
  return r;
}

// n limbs: head, then tail (>= 0: every limb that value; -1 random).
std::vector<int32_t> headed(const std::vector<int32_t>& head, int tail, int n, std::mt19937_64& rng) {
  std::vector<int32_t> v(n);
  for (int i = 0; i < n; ++i)
    v[i] = i < static_cast<int>(head.size()) ? head[i] : tail >= 0 ? tail : static_cast<int32_t>(rng() % 10000);
  return v;
}

// The four limbs of a head D, 10^12 <= D < 10^16.
std::vector<int32_t> head_limbs(int64_t D) {
  return {static_cast<int32_t>(D / 1000000000000), static_cast<int32_t>(D / 100000000 % 10000),
          static_cast<int32_t>(D / 10000 % 10000), static_cast<int32_t>(D % 10000)};
}

// d of n limbs with 1/d just next to Y = (prefix, then zeros) read as n
// limbs: d = ceil(10000^(2n-1) / Y) + off, so 1/d lies at or below Y for
// off >= 0 and above it for off < 0.  Empty if d does not have n limbs.
std::vector<int32_t> next_to(const std::vector<int32_t>& prefix, int n, long off) {
  std::vector<int16_t> y(n, 0);
  for (size_t i = 0; i < prefix.size(); ++i) y[i] = static_cast<int16_t>(prefix[i]);
  Mpz Y, P, D;
  mpz_from_limbs16(Y, y.data(), n);
  mpz_ui_pow_ui(P, 10000, 2 * n - 1);
  mpz_cdiv_q(D, P, Y);
  if (off >= 0) mpz_add_ui(D, D, static_cast<unsigned long>(off));
  else mpz_sub_ui(D, D, static_cast<unsigned long>(-off));
  std::vector<int32_t> d = mpz_digits(D, 10000);
  if (static_cast<int>(d.size()) != n) d.clear();
  return d;
}

TEST(TruncReciprocal, ReportedDivisors) {
  on_every_tier([&] {
    // The divisors that went wrong or stopped, with their neighbours.  The
    // first three started at a one-limb 1/D (3 0 0 0 ...) whose carry out of
    // limb a-2 was dropped; 0.1666 ... borrowed past it; eight 9999s then 1234
    // have x = 1 0 0 ... and t one length word below; 1 0 0 1 with 9999s and
    // 1 then zeros then 7 have t one length word above; d led by 1 0 0 0 used
    // to stop (error06), as did 2 0 0 0, 1 2500 0 0, 16 0 0 0 and 5000 0 0 0.
    std::mt19937_64 rng(0x6b78405);
    std::vector<double>& scratch = dirty_scratch();
    const std::vector<int32_t> nines8 = {9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 1234};
    std::vector<int32_t> one_zeros_7(13, 0);  // 1, eleven zeros, then 7 at limb 13: the last step's a + 1 (n = 20)
    one_zeros_7[0] = 1;
    one_zeros_7[12] = 7;
    struct C {
      const char* what;
      std::vector<int32_t> head;
      int tail;  // >= 0: that limb repeated; -1: random
      int n;
      int32_t len;
    };
    const C cases[] = {
        {"0.3333 x4", {3333, 3333, 3333, 3333}, 0, 12, 0},
        {"0.0101 x4", {101, 101, 101, 101}, 0, 12, 0},
        {"0.0033 x4", {33, 33, 33, 33}, 0, 12, 0},
        {"0.1666 6666 6666 6666 then nines", {1666, 6666, 6666, 6666}, 9999, 20, 20},
        {"0.1666 6666 6666 6669 then zeros", {1666, 6666, 6666, 6669}, 0, 20, 20},
        {"eight nines then 1234", nines8, 0, 12, 12},
        {"eight nines then 1234, random", nines8, -1, 12, 300000},
        {"all nines", {9999}, 9999, 12, 12},
        {"1 0 0 1 then nines", {1, 0, 0, 1}, 9999, 20, 20},
        {"1 0 0 1 then nines, n 12", {1, 0, 0, 1}, 9999, 12, 12},
        {"1 then eleven zeros then 7", one_zeros_7, 0, 20, 20},
        {"1 then eleven zeros then 7, random", one_zeros_7, -1, 20, 1},
        {"1 0 0 0 then zeros", {1, 0, 0, 0}, 0, 20, 20},
        {"1 0 0 0 then nines", {1, 0, 0, 0}, 9999, 20, 20},
        {"1 0 0 0 then random", {1, 0, 0, 0}, -1, 20, 20},
        {"1 0 0 0 then zeros then 1", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, 12, 12},
        {"1 0 0 0 1234 5678", {1, 0, 0, 0, 1234, 5678}, 0, 20, 20},
        {"2 0 0 0 1234 5678", {2, 0, 0, 0, 1234, 5678}, 0, 20, 20},
        {"1 2500 0 0 1234 5678", {1, 2500, 0, 0, 1234, 5678}, 0, 20, 20},
        {"16 0 0 0 1234 5678", {16, 0, 0, 0, 1234, 5678}, 0, 20, 20},
        {"5000 0 0 0 1234 5678", {5000, 0, 0, 0, 1234, 5678}, 0, 20, 20},
        {"5000 0 0 0 then zeros: 1/d exact", {5000}, 0, 20, 20},
        {"100 then zeros: 1/d exact", {100}, 0, 20, 20},
        {"1 0 0 1 then zeros", {1, 0, 0, 1}, 0, 20, 1},
        {"1 9999 9999 9999 then zeros", {1, 9999, 9999, 9999}, 0, 20, 1},
        {"3 0 0 0 then zeros", {3, 0, 0, 0}, 0, 20, 1},
        {"1 2500 0 1 then zeros", {1, 2500, 0, 1}, 0, 20, 1},
        // Found by the construction of ThreeZeroLimbsAtEachStep: 1/d just below
        // a value with three zero limbs at a-2 ... a of a step (n = 12).
        {"1/d just below ... 0 0 0",
         {344, 8275, 8620, 6896, 5517, 2413, 7931, 344, 8275, 8620, 6896, 5519}, 0, 12, 12},
        {"1/d just below ... 0 0 0, lead 1",
         {1, 722, 7107, 126, 5279, 8627, 4930, 3023, 8044, 1775, 6808, 9217}, 0, 12, 12},
    };
    Range seen;
    for (const C& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_TRUE(reciprocal_ok(headed(c.head, c.tail, c.n, rng), c.len, c.n, scratch.data(), &seen));
    }
    RecordProperty("error_units", seen.str());
  });
}

TEST(TruncReciprocal, RandomDivisorsWithinTheBound) {
  on_every_tier([&] {
    // Many random divisors for each n: a random leading limb, one below 200,
    // and the extremes 1 and 9999; integers (length word n), longer integers
    // (n + 1000) and numbers past the cap (300000).
    const uint64_t seed = 0x6b78401;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::vector<double>& scratch = dirty_scratch();
    Range seen;
    for (int n : {4, 5, 6, 7, 8, 9, 16, 20, 35, 100, 131, 1000, 4099, 20000}) {
      const int reps = n <= 131 ? 300 : n <= 4099 ? 30 : 4;
      for (int rep = 0; rep < reps; ++rep)
        for (int lead : {0, -1, 1, 9999}) {
          std::vector<int32_t> limbs = make_limbs(rng, n, 10000, Shape::Random);
          if (lead > 0) limbs[0] = lead;
          if (lead < 0) limbs[0] = 1 + static_cast<int32_t>(rng() % 199);
          const int32_t len = rep % 3 == 0 ? n : rep % 3 == 1 ? n + 1000 : 300000;
          ASSERT_TRUE(reciprocal_ok(limbs, len, n, scratch.data(), &seen)) << "rep " << rep;
        }
    }
    RecordProperty("error_units", seen.str());
  });
}

TEST(TruncReciprocal, EveryCountUpTo400) {
  // Every n from 4 to 400, each with its own schedule and so its own window
  // and correction lengths at every step: divisors of each shape.
  on_every_tier([&] {
    const uint64_t seed = 0x6b78409;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::vector<double>& scratch = dirty_scratch();
    Range seen;
    for (int n = 4; n <= 400; ++n)
      for (Shape sh : {Shape::Random, Shape::Nines, Shape::One, Shape::ZeroRuns, Shape::SmallLead})
        ASSERT_TRUE(reciprocal_ok(make_limbs(rng, n, 10000, sh), n, n, scratch.data(), &seen)) << shape_name(sh);
    RecordProperty("error_units", seen.str());
  });
}

TEST(TruncReciprocal, HeadsNextToOneOverC) {
  on_every_tier([&] {
    // d led by D = floor(10^16 / c) + off, |off| <= 3: 1/D is c 0 0 0 in four
    // limbs give or take a unit, above or below 1/d, so the first step's
    // difference borrows or carries across limbs 2 ... 1.  All c up to 40 and
    // from 9960, and random c between; zero, 9999 and random tails, n random
    // in 12 ... 40.
    const uint64_t seed = 0x6b78406;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::vector<double>& scratch = dirty_scratch();
    std::vector<int64_t> cs;
    for (int64_t c = 1; c <= 40; ++c) cs.push_back(c);
    for (int64_t c = 9960; c <= 9999; ++c) cs.push_back(c);
    for (int k = 0; k < 160; ++k) cs.push_back(41 + static_cast<int64_t>(rng() % 9919));
    Range seen;
    for (int64_t c : cs)
      for (int64_t off = -3; off <= 3; ++off) {
        const int64_t D = 10000000000000000 / c + off;
        if (D < 1000000000000 || D >= 10000000000000000) continue;
        for (int tail : {0, 9999, -1}) {
          const int n = 12 + static_cast<int>(rng() % 29);
          ASSERT_TRUE(reciprocal_ok(headed(head_limbs(D), tail, n, rng), n, n, scratch.data(), &seen))
              << "c " << c << " off " << off << " tail " << tail;
        }
      }
    RecordProperty("error_units", seen.str());
  });
}

TEST(TruncReciprocal, NextToPowersOfTenThousand) {
  on_every_tier([&] {
    // d = 1, zeros, then v at place k; d = 9999s, then v at place k; each with
    // zero, 9999 and random tails, and k around every schedule count, where x
    // is 1 0 0 ... or 9999 9999 ... to the step's precision and t = d x^2
    // falls below 10000^(L-1) or reaches 10000^L.  d led by 1 0 0 0 is the
    // case v = 0 with k >= 4.
    const uint64_t seed = 0x6b78407;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::vector<double>& scratch = dirty_scratch();
    Range seen;
    for (int n : {12, 13, 20, 35, 40}) {
      for (int k : schedule_places(n))
        for (int32_t v : {0, 1, 2, 9999, -1})
          for (int tail : {0, 9999, -1}) {
            const int32_t val = v >= 0 ? v : 1 + static_cast<int32_t>(rng() % 9998);
            std::vector<int32_t> one = headed({1}, 0, k, rng), nines = headed({9999}, 9999, k, rng);
            one.push_back(val);
            nines.push_back(9999 - val);
            SCOPED_TRACE(testing::Message() << "n " << n << " place " << k << " value " << val << " tail " << tail);
            ASSERT_TRUE(reciprocal_ok(headed(one, tail, n, rng), n, n, scratch.data(), &seen));
            ASSERT_TRUE(reciprocal_ok(headed(nines, tail, n, rng), n, n, scratch.data(), &seen));
          }
    }
    RecordProperty("error_units", seen.str());
  });
}

TEST(TruncReciprocal, ThreeZeroLimbsAtEachStep) {
  on_every_tier([&] {
    // For every step of the schedule, from a to b limbs: 1/d next to a value
    // whose limbs a-2 ... a (and all later ones) are zero, within a few units
    // of limb n below (off >= 0) or above it.  The step's x is then P 0 0 0 or
    // (P-1) 9999 9999 9999 in its first a limbs, and 2x - t carries or borrows
    // out of limb a-2, or t sits across that limb boundary from x.
    const uint64_t seed = 0x6b78408;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::vector<double>& scratch = dirty_scratch();
    Range seen;
    for (int n : {12, 20, 35, 40, 131}) {
      int s[32];
      const int steps = trunc_reciprocal_schedule(n, s);
      for (int j = 0; j < steps; ++j) {
        const int a = s[j];
        for (int rep = 0; rep < 12; ++rep) {
          std::vector<int32_t> prefix(a - 3);
          for (int32_t& p : prefix) p = static_cast<int32_t>(rng() % 10000);
          prefix[0] = rep % 3 == 0 ? 1 + static_cast<int32_t>(rng() % 99) : 1 + static_cast<int32_t>(rng() % 9999);
          for (long off = -3; off <= 4; ++off) {
            const std::vector<int32_t> d = next_to(prefix, n, off);
            if (d.empty()) continue;  // a prefix 1 0 0 ...: the divisor would have n + 1 limbs
            ASSERT_TRUE(reciprocal_ok(d, n, n, scratch.data(), &seen))
                << "step " << j << " a " << a << " rep " << rep << " off " << off;
          }
        }
      }
    }
    RecordProperty("error_units", seen.str());
  });
}

TEST(TruncReciprocal, StructuredDivisors) {
  on_every_tier([&] {
    // Divisors next to powers of 10000 and of 100, where x and t = d x^2 sit on
    // either side of a limb boundary, and divisors with an exact reciprocal.
    const uint64_t seed = 0x6b78403;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::vector<double>& scratch = dirty_scratch();
    struct Lead {
      const char* name;
      std::vector<int32_t> head;
      int tail;  // >= 0: every later limb; -1: random
    };
    const Lead leads[] = {
        {"nines", {9999}, 9999},
        {"99 then nines", {99}, 9999},
        {"100 then random", {100}, -1},
        {"four nines then random", {9999, 9999, 9999, 9999}, -1},
        {"1 0 0 1 then random", {1, 0, 0, 1}, -1},
        {"1 then nines", {1}, 9999},
        {"101 then random", {101}, -1},
        {"1 9999 then zeros", {1, 9999}, 0},
        {"99 then zeros", {99}, 0},
        {"3 then zeros", {3}, 0},
        {"7 then zeros", {7}, 0},
        {"1 then zeros", {1}, 0},
        {"100 then zeros", {100}, 0},
        {"2 then zeros", {2}, 0},
        {"1 2500 then zeros", {1, 2500}, 0},
    };
    Range seen;
    for (int n : {4, 8, 9, 20, 100, 1000})
      for (const Lead& l : leads)
        ASSERT_TRUE(reciprocal_ok(headed(l.head, l.tail, n, rng), n, n, scratch.data(), &seen)) << l.name;
    RecordProperty("error_units", seen.str());
  });
}

TEST(TruncReciprocal, FullPrecisionDivisors) {
  on_every_tier([&] {
    // n = TRUNC_CAP: 18 steps, the last in transforms of 2^18 points.  A random
    // divisor, one led by 99 (x's leading limb above 100), and one of each class
    // above: d led by 1 0 0 0; 1, then zeros to the last step's a = 131073,
    // then 7 (x = 9999 ... above 1/d at the last step); eight
    // 9999s then 1234; a head next to 1/6; 1/d just below a value with three
    // zero limbs at the last step.
    const uint64_t seed = 0x6b78402;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::vector<double>& scratch = dirty_scratch();
    const int n = TRUNC_CAP;
    std::vector<std::vector<int32_t>> ds;
    ds.push_back(make_limbs(rng, n, 10000, Shape::Random));
    ds.push_back(headed({99}, -1, n, rng));
    ds.push_back(headed({1, 0, 0, 0}, -1, n, rng));
    std::vector<int32_t> one(131073, 0);  // x ends the step before as 9999 ... (131073 limbs) above 1/d
    one[0] = 1;
    one.push_back(7);
    ds.push_back(headed(one, 0, n, rng));
    ds.push_back(headed({9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 1234}, -1, n, rng));
    ds.push_back(headed({1666, 6666, 6666, 6666}, 9999, n, rng));
    std::vector<int32_t> prefix(131073 - 3);
    for (int32_t& p : prefix) p = static_cast<int32_t>(rng() % 10000);
    prefix[0] = 1 + static_cast<int32_t>(rng() % 9999);
    ds.push_back(next_to(prefix, n, 1));
    ASSERT_FALSE(ds.back().empty());
    Range seen;
    for (size_t i = 0; i < ds.size(); ++i)
      EXPECT_TRUE(reciprocal_ok(ds[i], 524286, n, scratch.data(), &seen)) << "divisor " << i;
    RecordProperty("error_units", seen.str());
  });
}

}  // namespace
