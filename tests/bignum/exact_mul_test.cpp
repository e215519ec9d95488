// SPDX-License-Identifier: MIT
// exact_mul and its three members against GMP: both sides of every dispatch
// boundary, argument order, aliasing, carry-stressing operands, the scratch
// each path touches, and the largest product the program can form.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum_internal.h"
#include "tests/support/tiers.h"
#include "tests/support/oracle.h"

namespace {

// The product a * b of two records as GMP forms it.
std::vector<int32_t> gmp_product(const int32_t* a, const int32_t* b) {
  Mpz x, y;
  mpz_from_limbs32(x, a + 1, a[0]);
  mpz_from_limbs32(y, b + 1, b[0]);
  mpz_mul(x, x, y);
  return limbs32_of(x);
}

// dst holds exactly the product a * b: length word, limbs, and an untouched
// guard word after its room of la + lb + 1 words.
testing::AssertionResult is_product(const int32_t* dst, const int32_t* a, const int32_t* b) {
  const std::vector<int32_t> want = gmp_product(a, b);
  if (dst[0] != static_cast<int32_t>(want.size()))
    return testing::AssertionFailure() << "length word " << dst[0] << ", want " << want.size();
  if (dst[a[0] + b[0] + 1] != kPattern32) return testing::AssertionFailure() << "guard word after the room overwritten";
  return limbs_equal(dst + 1, want.data(), dst[0]);
}

struct Case {
  int la, lb;
  Shape sa, sb;
};

void run_cases(const std::vector<Case>& cases, uint64_t seed) {
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "la " << c.la << " (" << shape_name(c.sa) << ") lb " << c.lb << " ("
                                    << shape_name(c.sb) << ")");
    const std::vector<int32_t> a = exact_record(make_limbs(rng, c.la, 100000, c.sa), c.la);
    const std::vector<int32_t> b = exact_record(make_limbs(rng, c.lb, 100000, c.sb), c.lb);
    std::vector<int32_t> ab(c.la + c.lb + 2, kPattern32), ba(c.la + c.lb + 2, kPattern32);
    exact_mul(a.data(), b.data(), ab.data(), scratch.data());
    ASSERT_TRUE(is_product(ab.data(), a.data(), b.data()));
    exact_mul(b.data(), a.data(), ba.data(), scratch.data());
    ASSERT_TRUE(is_product(ba.data(), b.data(), a.data()));
  }
}

std::vector<Case> random_cases(const std::vector<std::pair<int, int>>& sizes) {
  std::vector<Case> out;
  for (auto [la, lb] : sizes) out.push_back({la, lb, Shape::Random, Shape::Random});
  return out;
}

TEST(ExactMul, SchoolbookAndTransformMeetAtSchoolMax) {
  // la + lb = SCHOOL_MAX - 1 takes the columns, SCHOOL_MAX a transform; both orders of each.
  constexpr int m = SCHOOL_MAX;
  run_cases(random_cases({{1, 1}, {1, 2}, {3, 1}, {m / 2 - 1, m / 2}, {m / 2, m / 2 - 1}, {m - 51, 50},
                          {m - 2, 1}, {m / 2, m / 2}, {m - 50, 50}, {m - 1, 1}, {m / 2 + 1, m / 2 - 1}}),
            0x6b78001);
}

TEST(ExactMul, OneTransformVersusBlocks) {
  // Longer factor of N/2 - 1 limbs: one transform; N/2 limbs: blocks of N/2 - 1.
  // N = 256 for a shorter factor of 64 ... 127 limbs, N = 2048 for 512 ... 1023.
  run_cases(random_cases({{127, 75}, {128, 75}, {127, 64}, {128, 64}, {255, 127}, {256, 127},
                          {1023, 600}, {1024, 600}, {1000, 10}, {5, 3000}, {200, 90}}),
            0x6b78002);
}

TEST(ExactMul, BlocksThatDivideTheLongerFactor) {
  // Blocks of 127 limbs (N = 256): 2 and 3 whole blocks, then one limb more;
  // blocks of 15 (N = 32): 70 whole blocks.
  run_cases(random_cases({{254, 75}, {381, 100}, {382, 100}, {1050, 10}, {1051, 10}}), 0x6b78003);
}

TEST(ExactMul, EqualLengthsEitherOrder) {
  run_cases(random_cases({{75, 75}, {76, 76}, {128, 128}, {1000, 1000}, {4097, 4097}}), 0x6b78004);
}

TEST(ExactMul, LargerSizes) {
  run_cases(random_cases({{5000, 3000}, {20000, 20000}, {65535, 65535}, {100000, 1000}, {262143, 100},
                          {262143, 131071}}),
            0x6b78005);
}

TEST(ExactMul, CarryStressingOperands) {
  std::vector<Case> cases;
  for (auto [la, lb] : std::vector<std::pair<int, int>>{{1, 1}, {70, 70}, {75, 75}, {127, 75}, {128, 75},
                                                        {1000, 10}, {3000, 2999}})
    for (Shape sa : {Shape::Nines, Shape::One, Shape::ZeroRuns, Shape::SmallLead})
      for (Shape sb : {Shape::Nines, Shape::One, Shape::ZeroRuns, Shape::Random}) cases.push_back({la, lb, sa, sb});
  run_cases(cases, 0x6b78006);
}

TEST(ExactMul, LongFactorOfNinesInBlocks) {
  run_cases({{TRUNC_CAP, 100, Shape::Nines, Shape::Nines},
             {200000, 5000, Shape::Nines, Shape::Nines},
             {100000, 3000, Shape::ZeroRuns, Shape::Nines}},
            0x6b7800b);
}

TEST(ExactMul, TopPlaceZeroShortensTheRecord) {
  // 1 * 1 has places (0, 1): one limb holding 1.  99999 * 99999 has two.
  std::vector<double>& scratch = dirty_scratch();
  const std::vector<int32_t> one = exact_record({1}, 1), nine = exact_record({99999}, 1);
  std::vector<int32_t> dst(4, kPattern32);
  exact_mul(one.data(), one.data(), dst.data(), scratch.data());
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[1], 1);
  EXPECT_EQ(dst[3], kPattern32);
  exact_mul(nine.data(), nine.data(), dst.data(), scratch.data());
  EXPECT_EQ(dst[0], 2);
  EXPECT_EQ(dst[1], 99998);
  EXPECT_EQ(dst[2], 1);
}

TEST(ExactMulSchool, EveryPathAgainstGmp) {
  // Each schoolbook path called directly: the small one up to la + lb = 8, the
  // portable and the wide one on every size pair below SCHOOL_MAX limbs in steps
  // (the wide one's passes of 16 columns end on, before and after n), each
  // with random, all-99999, zero-run and single-one operands.
  enum Path { Small, Portable, Wide };
  // Wide: exact_mul_school on the machine's best tier, where it has one.
  const bool wide = cpu_tier_best() != CPU_TIER_PORTABLE;
  const uint64_t seed = 0x6b7800c;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  const Shape shapes[] = {Shape::Random, Shape::Nines, Shape::ZeroRuns, Shape::One};
  std::vector<std::pair<int, int>> sizes;
  for (int la = 1; la <= 8; ++la)
    for (int lb = 1; la + lb <= 12; ++lb) sizes.push_back({la, lb});
  for (int la : {1, 2, 3, 4, 5, 7, 14, 15, 16, 17, 31, 33, 60, 74, 75, 100, 147, 148, 175, 197, 198})
    for (int lb : {1, 2, 3, 4, 13, 16, 17, 40, 74, 75, 99})
      if (la + lb < SCHOOL_MAX) sizes.push_back({la, lb});
  for (auto [la, lb] : sizes)
    for (Shape sh : shapes) {
      SCOPED_TRACE(testing::Message() << "la " << la << " lb " << lb << " " << shape_name(sh));
      const std::vector<int32_t> a = exact_record(make_limbs(rng, la, 100000, sh), la);
      const std::vector<int32_t> b = exact_record(make_limbs(rng, lb, 100000, Shape::Random), lb);
      for (Path path : {Small, Portable, Wide}) {
        if ((path == Small && la + lb > SCHOOL_SMALL_MAX) || (path == Wide && !wide)) continue;
        SCOPED_TRACE(testing::Message() << "path " << (path == Small ? "small" : path == Portable ? "portable" : "wide"));
        std::vector<int32_t> dst(la + lb + 2, kPattern32);
        if (path == Small) exact_mul_school_small(a.data(), b.data(), dst.data());
        if (path == Portable) exact_mul_school_portable(a.data(), b.data(), dst.data(), scratch.data());
        if (path == Wide) {
          run_tier(cpu_tier_best());
          exact_mul_school(a.data(), b.data(), dst.data(), scratch.data());
        }
        ASSERT_TRUE(is_product(dst.data(), a.data(), b.data()));
      }
    }
}

// The limbs 1, 0, ..., 0, 1: against all-99999 limbs the product's columns
// hold runs of 99999 that a carry from below has to pass.
std::vector<int32_t> ones_at_both_ends(int n) {
  std::vector<int32_t> v(n, 0);
  v[0] = 1;
  v[n - 1] = 1;
  return v;
}

TEST(ExactMulSchool, EveryLengthOnEveryTierAgainstGmp) {
  // Every la + lb from 2 to SCHOOL_MAX - 1 through exact_mul_school on each
  // tier: the small path (la + lb <= SCHOOL_SMALL_MAX), the wide one-block
  // path (up to 16) and blocks of 16 from the least significant end (each
  // count of blocks, full and partial), with the shorter factor first and
  // second; splits la = 1, 2, half, n - 2, n - 1.  Operands: all-99999 (the
  // largest columns), random, all-99999 against 1 0 ... 0 1 (carries through
  // runs of 99999), a single one against random.
  const uint64_t seed = 0x6b7800f;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  enum Kind { NinesNines, RandomRandom, NinesEnds, OneRandom };
  on_every_tier([&] {
    for (int n = 2; n < SCHOOL_MAX; ++n) {
      for (int la : {1, 2, n / 2, n - 2, n - 1}) {
        const int lb = n - la;
        if (la < 1 || lb < 1) continue;
        for (Kind kind : {NinesNines, RandomRandom, NinesEnds, OneRandom}) {
          SCOPED_TRACE(testing::Message() << "la " << la << " lb " << lb << " kind " << kind);
          std::vector<int32_t> la_limbs, lb_limbs;
          switch (kind) {
            case NinesNines:
              la_limbs = make_limbs(rng, la, 100000, Shape::Nines);
              lb_limbs = make_limbs(rng, lb, 100000, Shape::Nines);
              break;
            case RandomRandom:
              la_limbs = make_limbs(rng, la, 100000, Shape::Random);
              lb_limbs = make_limbs(rng, lb, 100000, Shape::Random);
              break;
            case NinesEnds:
              la_limbs = make_limbs(rng, la, 100000, Shape::Nines);
              lb_limbs = ones_at_both_ends(lb);
              break;
            case OneRandom:
              la_limbs = make_limbs(rng, la, 100000, Shape::One);
              lb_limbs = make_limbs(rng, lb, 100000, Shape::Random);
              break;
          }
          const std::vector<int32_t> a = exact_record(la_limbs, la), b = exact_record(lb_limbs, lb);
          std::vector<int32_t> ab(n + 2, kPattern32), ba(n + 2, kPattern32);
          exact_mul_school(a.data(), b.data(), ab.data(), scratch.data());
          ASSERT_TRUE(is_product(ab.data(), a.data(), b.data()));
          exact_mul_school(b.data(), a.data(), ba.data(), scratch.data());
          ASSERT_TRUE(is_product(ba.data(), b.data(), a.data()));
        }
      }
    }
  });
}

TEST(ExactMulSchool, DestinationMayBeEitherFactorOnEveryTier) {
  // Each path reads both factors before it writes a limb: dst = a and dst = b
  // give the product written elsewhere, at each path's lengths.
  const uint64_t seed = 0x6b78010;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  const std::pair<int, int> sizes[] = {{3, 5}, {5, 3}, {4, 5}, {8, 8}, {1, 15}, {15, 1}, {9, 8},
                                       {16, 17}, {40, 9}, {9, 40}, {74, 75}, {148, 1}, {1, 148},
                                       {SCHOOL_MAX - 2, 1}, {1, SCHOOL_MAX - 2}, {99, 100}};
  on_every_tier([&] {
    for (auto [la, lb] : sizes) {
      SCOPED_TRACE(testing::Message() << "la " << la << " lb " << lb);
      const int room = la + lb;
      const std::vector<int32_t> a = exact_record(make_limbs(rng, la, 100000, Shape::Random), room);
      const std::vector<int32_t> b = exact_record(make_limbs(rng, lb, 100000, Shape::Nines), room);
      std::vector<int32_t> in_a = a, in_b = b;
      exact_mul_school(in_a.data(), b.data(), in_a.data(), scratch.data());
      exact_mul_school(a.data(), in_b.data(), in_b.data(), scratch.data());
      EXPECT_TRUE(is_product(in_a.data(), a.data(), b.data()));
      EXPECT_TRUE(is_product(in_b.data(), a.data(), b.data()));
    }
  });
}

TEST(ExactMul, AllThreeMembersGiveTheSameProduct) {
  // Each member called directly on the operands exact_mul hands it.
  const uint64_t seed = 0x6b78007;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  const int la = 130, lb = 19;  // la + lb = 149: all three apply
  const std::vector<int32_t> a = exact_record(make_limbs(rng, la, 100000, Shape::Random), la);
  const std::vector<int32_t> b = exact_record(make_limbs(rng, lb, 100000, Shape::Random), lb);
  std::vector<int32_t> d1(la + lb + 2, kPattern32), d2 = d1, d3 = d1;
  exact_mul_school(a.data(), b.data(), d1.data(), scratch.data());
  exact_mul_fft(a.data(), b.data(), d2.data(), scratch.data());
  exact_mul_fft_blocked(a.data(), b.data(), d3.data(), scratch.data(), 64);  // blocks of 31 limbs
  EXPECT_TRUE(is_product(d1.data(), a.data(), b.data()));
  EXPECT_TRUE(is_product(d2.data(), a.data(), b.data()));
  EXPECT_TRUE(is_product(d3.data(), a.data(), b.data()));
}

TEST(ExactMul, DestinationMayBeEitherFactor) {
  const uint64_t seed = 0x6b78008;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  const std::pair<int, int> sizes[] = {{10, 5}, {5, 10}, {100, 49}, {75, 75}, {300, 200},
                                       {200, 300}, {1000, 10}, {10, 1000}, {2000, 700}};
  for (auto [la, lb] : sizes) {
    SCOPED_TRACE(testing::Message() << "la " << la << " lb " << lb);
    const int room = la + lb;
    const std::vector<int32_t> a = exact_record(make_limbs(rng, la, 100000, Shape::Random), room);
    const std::vector<int32_t> b = exact_record(make_limbs(rng, lb, 100000, Shape::Random), room);
    std::vector<int32_t> sep(room + 2, kPattern32);
    exact_mul(a.data(), b.data(), sep.data(), scratch.data());
    std::vector<int32_t> in_a = a, in_b = b;
    exact_mul(in_a.data(), b.data(), in_a.data(), scratch.data());
    exact_mul(a.data(), in_b.data(), in_b.data(), scratch.data());
    ASSERT_EQ(in_a[0], sep[0]);
    ASSERT_EQ(in_b[0], sep[0]);
    EXPECT_TRUE(limbs_equal(in_a.data() + 1, sep.data() + 1, sep[0]));
    EXPECT_TRUE(limbs_equal(in_b.data() + 1, sep.data() + 1, sep[0]));
    EXPECT_EQ(in_a[room + 1], kPattern32);
    EXPECT_EQ(in_b[room + 1], kPattern32);
  }
}

// Every area a product lays out in the scratch starts on a 64-byte line (the
// scratch itself starts on one): the operand area, the blocked products'
// accumulator, each kept block spectrum and a spectrum run ending at the top,
// for the exact and truncated plans of each path from N = 32 to 2^19.
TEST(ScratchLayout, EveryAreaStartsOnA64ByteLine) {
  const struct {
    int la, lb;
  } table[] = {{140, 60}, {100, 100}, {1000, 10}, {512, 300}, {1023, 600}, {40000, 20000}, {95287, 96102}};
  const auto on_line = [](long doubles) { return doubles * (long)sizeof(double) % 64 == 0; };
  EXPECT_TRUE(on_line(FFT_SCRATCH_DOUBLES));
  for (const auto& e : table) {
    SCOPED_TRACE(testing::Message() << "la " << e.la << " lb " << e.lb);
    const ExactPlan x = exact_mul_plan(e.la, e.lb);
    ASSERT_GE(x.N, 32);
    EXPECT_TRUE(on_line(x.operand)) << x.operand;
    EXPECT_TRUE(on_line(2L * x.operand)) << "accumulator";
    const int blocks = exact_block_count(e.la, x.N);
    for (int j = 0; j <= blocks; ++j) {
      EXPECT_TRUE(on_line((long)j * x.operand)) << "block spectrum " << j;
      EXPECT_TRUE(on_line(FFT_SCRATCH_DOUBLES - (long)j * x.operand)) << "from the top, block " << j;
    }
    const TruncPlan t = trunc_mul_plan(e.la, e.lb, e.la + e.lb, TRUNC_CAP);
    EXPECT_TRUE(on_line(t.operand)) << t.operand;
    EXPECT_TRUE(on_line(2L * t.operand)) << "accumulator";
  }
  const TruncPlan top = trunc_mul_plan(TRUNC_CAP, TRUNC_CAP, 2 * TRUNC_CAP, TRUNC_CAP);
  EXPECT_EQ(top.N, 1 << 19);
  EXPECT_LE(2 * top.operand, FFT_SCRATCH_DOUBLES);
  EXPECT_TRUE(on_line(top.operand));
}

TEST(ExactMul, ScratchFootprintShowsPathAndLength) {
  // school: columns 0 .. n only.  One transform of length N: doubles 0 .. 2N+P-1
  // (P = SPECTRUM_PAD), nothing from 2N+P on.  Blocks at length N: also the n + 1
  // accumulator words from double 2N+2P and the lb words after them, but not the
  // pad 2N+P .. 2N+2P-1 and nothing after the words.
  enum Path { School, One, Blocked };
  struct Expect {
    int la, lb;
    Path path;
    int N;
  };
  const Expect table[] = {
      {150, 49, School, 0}, {140, 60, Blocked, 128}, {60, 140, Blocked, 128}, {100, 100, One, 256},
      {127, 75, One, 256},  {128, 75, Blocked, 256}, {1000, 10, Blocked, 32}, {10, 1000, Blocked, 32},
      {511, 300, One, 1024}, {512, 300, Blocked, 1024},
  };
  const uint64_t seed = 0x6b78009;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (const Expect& e : table) {
    SCOPED_TRACE(testing::Message() << "la " << e.la << " lb " << e.lb);
    const std::vector<int32_t> a = exact_record(make_limbs(rng, e.la, 100000, Shape::Random), e.la);
    const std::vector<int32_t> b = exact_record(make_limbs(rng, e.lb, 100000, Shape::Random), e.lb);
    std::vector<int32_t> dst(e.la + e.lb + 2, kPattern32);
    std::vector<double>& scratch = dirty_scratch();
    exact_mul(a.data(), b.data(), dst.data(), scratch.data());
    ASSERT_TRUE(is_product(dst.data(), a.data(), b.data()));
    const size_t n = e.la + e.lb, total = scratch.size() * sizeof(double);
    const size_t ops = 2 * (size_t)e.N + SPECTRUM_PAD;  // the operand area's end
    switch (e.path) {
      case School:
        // On the best tier (above); then on each tier: the portable columns
        // are doubles 0 ... n, the wide ones stay in registers.
        for (CpuTier tier : machine_tiers()) {
          SCOPED_TRACE(cpu_tier_name(tier));
          run_tier(tier);
          std::vector<double>& again = dirty_scratch();
          std::fill(dst.begin(), dst.end(), kPattern32);
          exact_mul(a.data(), b.data(), dst.data(), again.data());
          EXPECT_TRUE(is_product(dst.data(), a.data(), b.data()));
          if (tier == CPU_TIER_PORTABLE) {
            EXPECT_FALSE(scratch_untouched(again, 8 * n, 8 * n + 8));
            EXPECT_TRUE(scratch_untouched(again, 8 * (n + 1), total));
          } else {
            EXPECT_TRUE(scratch_untouched(again, 0, total));
          }
        }
        run_tier(cpu_tier_best());
        break;
      case One:
        EXPECT_FALSE(scratch_untouched(scratch, 8 * (ops - 1), 8 * ops));
        EXPECT_TRUE(scratch_untouched(scratch, 8 * ops, total));
        break;
      case Blocked: {
        const size_t acc = 8 * (2 * (e.N + SPECTRUM_PAD));
        EXPECT_FALSE(scratch_untouched(scratch, 8 * (ops - 1), 8 * ops));
        EXPECT_TRUE(scratch_untouched(scratch, 8 * ops, acc));
        // The shorter factor's lb words of block sums follow the accumulator.
        const size_t sum = acc + 4 * (n + 1), lb = e.la < e.lb ? e.la : e.lb;
        EXPECT_FALSE(scratch_untouched(scratch, acc + 4 * n, acc + 4 * (n + 1)));
        EXPECT_FALSE(scratch_untouched(scratch, sum + 4 * (lb - 1), sum + 4 * lb));
        EXPECT_TRUE(scratch_untouched(scratch, sum + 4 * lb, total));
        break;
      }
    }
  }
}

TEST(ExactMul, LongestFactorsOfOneTransformOf2To19) {
  // A shorter factor of 131072 limbs gives N = 2^19, and a longer one of
  // N/2 - 1 = 262143 limbs still fits it: the work area is used to index 262145.
  // Two random factors of these lengths round at a distance of 0.27 and the
  // round-off check stops them; with zero runs in the shorter one it is 0.125.
  run_cases({{TRUNC_CAP, 131072, Shape::Random, Shape::ZeroRuns}}, 0x6b7800a);
}

// The stated limits of exact_mul, at their edges, on every tier the machine
// has.  The shorter factor fixes the transform
// length: 32767 limbs is the longest at N = 2^16, 131071 at N = 2^18.
void run_cases_both_tiers(const std::vector<Case>& cases, uint64_t seed) {
  on_every_tier([&] {
    run_cases(cases, seed);
  });
}

TEST(ExactMul, AnyLimbsAtTheEdgeOfTheStatedLimit) {
  // All-99999 factors, the largest values a convolution can hold: with a
  // shorter factor of 32767 limbs they round at 0.125 to 0.14 (a longer factor
  // in blocks of 32767 rounds each block the same), inside the check's 0.25.
  run_cases_both_tiers({{32767, 32767, Shape::Nines, Shape::Nines},
                        {TRUNC_CAP, 32767, Shape::Nines, Shape::Nines},
                        {32767, 20000, Shape::Nines, Shape::Nines}},
                       0x6b7800d);
}

TEST(ExactMul, RandomLimbsAtTheEdgeOfTheStatedLimit) {
  // Random limbs with a shorter factor of 131071 limbs (N = 2^18): one
  // transform, and a longer factor of TRUNC_CAP limbs in two blocks.  Such
  // products round at 0.1875 to 0.25; the program's largest, 95287 x 96102,
  // lies inside.
  run_cases_both_tiers({{131071, 131071, Shape::Random, Shape::Random},
                        {TRUNC_CAP, 131071, Shape::Random, Shape::Random},
                        {95287, 96102, Shape::Random, Shape::Random}},
                       0x6b7800e);
}

TEST(ExactMulDeathTest, AllNinesPastTheLimitStopWithError05) {
  // (10^(5k) - 1)^2 at k = 62500 (N = 2^17): values up to 62500 * 99999^2
  // round 0.5 off on both tiers, so that the product would come out wrong; the
  // round-off check stops it first, with the fixed message on standard output.
  const int k = 62500;
  const std::vector<int32_t> a = exact_record(std::vector<int32_t>(k, 99999), k);
  std::vector<int32_t> dst(2 * k + 2, kPattern32);
  static std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  for (CpuTier tier : machine_tiers()) {
    SCOPED_TRACE(cpu_tier_name(tier));
    EXPECT_EXIT(
        {
          std::fflush(stdout);
          dup2(STDERR_FILENO, STDOUT_FILENO);
          run_tier(tier);
          exact_mul(a.data(), a.data(), dst.data(), scratch.data());
        },
        testing::ExitedWithCode(1), "^error05\n$");
  }
}

// ---- A factor's spectrum kept for a second product ----

TEST(ExactMulKept, LengthIsExactMulsWhereTheKeptFactorIsTransformedByItself) {
  // 0 for the schoolbook (la + lb < SCHOOL_MAX) and where b is the longer factor in
  // blocks; else the length exact_mul transforms at (the shorter one's).
  const struct {
    int la, lb, N;
  } table[] = {
      {150, 49, 0},    {49, 150, 0},      {140, 60, 128},    {60, 140, 0},      {100, 100, 256},
      {127, 75, 256},  {75, 127, 256},    {128, 75, 256},    {75, 128, 0},      {1000, 10, 32},
      {10, 1000, 0},   {1023, 600, 2048}, {600, 1023, 2048}, {600, 1024, 0},    {131071, 131071, 1 << 18},
      {TRUNC_CAP, 131072, 1 << 19},       {131072, TRUNC_CAP, 1 << 19},         {TRUNC_CAP, 131071, 1 << 18},
  };
  for (const auto& e : table) EXPECT_EQ(exact_mul_plan(e.la, e.lb).kept_N, e.N) << "la " << e.la << " lb " << e.lb;
}

struct KeptCase {
  int la, lb, lc;  // a * b keeps b's spectrum, then c * b against it
  Shape sa, sb, sc;
};

// keep(a, b) and then by_kept(c, b) and by_kept(a, b) again, each against
// GMP; then the same with each destination one of the factors (b too).
void run_kept_cases(const std::vector<KeptCase>& cases, uint64_t seed) {
  std::vector<double>& scratch = dirty_scratch();
  on_every_tier([&] {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    for (const KeptCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "la " << c.la << " (" << shape_name(c.sa) << ") lb " << c.lb << " ("
                                      << shape_name(c.sb) << ") lc " << c.lc << " (" << shape_name(c.sc) << ")");
      const int N = exact_mul_plan(c.la, c.lb).kept_N;
      ASSERT_GT(N, 0);
      ASSERT_EQ(exact_mul_plan(c.lc, c.lb).kept_N, N);
      const int room_a = c.la + c.lb, room_c = c.lc + c.lb;
      const std::vector<int32_t> a = exact_record(make_limbs(rng, c.la, 100000, c.sa), room_a);
      const std::vector<int32_t> b = exact_record(make_limbs(rng, c.lb, 100000, c.sb), c.lb);
      const std::vector<int32_t> cc = exact_record(make_limbs(rng, c.lc, 100000, c.sc), room_c);
      std::vector<int32_t> ab(room_a + 2, kPattern32), cb(room_c + 2, kPattern32), ab2 = ab;
      exact_mul_keep(a.data(), b.data(), ab.data(), scratch.data());
      ASSERT_TRUE(is_product(ab.data(), a.data(), b.data()));
      exact_mul_by_kept(cc.data(), b.data(), cb.data(), scratch.data(), N);
      ASSERT_TRUE(is_product(cb.data(), cc.data(), b.data()));
      exact_mul_by_kept(a.data(), b.data(), ab2.data(), scratch.data(), N);
      ASSERT_TRUE(is_product(ab2.data(), a.data(), b.data()));

      std::vector<int32_t> in_a = a, in_c = cc;
      exact_mul_keep(in_a.data(), b.data(), in_a.data(), scratch.data());
      exact_mul_by_kept(in_c.data(), b.data(), in_c.data(), scratch.data(), N);
      ASSERT_EQ(in_a[0], ab[0]);
      ASSERT_TRUE(limbs_equal(in_a.data() + 1, ab.data() + 1, ab[0]));
      ASSERT_EQ(in_a[room_a + 1], kPattern32);
      ASSERT_EQ(in_c[0], cb[0]);
      ASSERT_TRUE(limbs_equal(in_c.data() + 1, cb.data() + 1, cb[0]));
      ASSERT_EQ(in_c[room_c + 1], kPattern32);

      // dst = b: the spectrum is formed before b's limbs are overwritten, and
      // by_kept takes the record b was (it reads its length word only).
      std::vector<int32_t> in_b = exact_record(std::vector<int32_t>(b.begin() + 1, b.begin() + 1 + c.lb), room_a);
      exact_mul_keep(a.data(), in_b.data(), in_b.data(), scratch.data());
      std::vector<int32_t> cb2(room_c + 2, kPattern32);
      exact_mul_by_kept(cc.data(), b.data(), cb2.data(), scratch.data(), N);
      ASSERT_EQ(in_b[0], ab[0]);
      ASSERT_TRUE(limbs_equal(in_b.data() + 1, ab.data() + 1, ab[0]));
      ASSERT_TRUE(limbs_equal(cb2.data(), cb.data(), room_c + 2));
    }
  });
}

TEST(ExactMulKept, AroundTheDispatchBoundaries) {
  // N = 128 from la + lb = SCHOOL_MAX (200); N = 256 for a kept factor of 64 ...
  // 127 limbs, the other one in one transform up to 127 limbs and in blocks of
  // 127 from 128 (whole blocks: 254, 381); N = 2048 at 1023 / 1024.
  const Shape R = Shape::Random;
  static_assert(SCHOOL_MAX == 200, "the table's shapes sit at this boundary");
  run_kept_cases({{140, 60, 140, R, R, R},    {100, 100, 100, R, R, R},    {100, 100, 127, R, R, R},
                  {100, 100, 128, R, R, R},   {128, 75, 127, R, R, R},     {127, 75, 128, R, R, R},
                  {254, 100, 100, R, R, R},    {381, 100, 382, R, R, R},    {136, 64, 200, R, R, R},
                  {1000, 10, 190, R, R, R},   {1023, 600, 1024, R, R, R},  {1024, 1023, 600, R, R, R},
                  {40000, 20000, 20000, R, R, R}},
                 0x6b78010);
}

TEST(ExactMulKept, CarryStressingOperands) {
  std::vector<KeptCase> cases;
  for (Shape sh : {Shape::Nines, Shape::One, Shape::ZeroRuns, Shape::SmallLead}) {
    cases.push_back({100, 100, 127, sh, sh, Shape::Nines});
    cases.push_back({300, 120, 128, Shape::Nines, sh, sh});
    cases.push_back({3000, 2999, 2500, sh, Shape::Nines, Shape::Random});
  }
  run_kept_cases(cases, 0x6b78011);
}

TEST(ExactMulKept, AtTheEdgeOfTheStatedLimits) {
  // All-99999 limbs with a kept factor of 32767 limbs (N = 2^16), random ones
  // with 131071 (N = 2^18): the other factor in one transform and in blocks.
  run_kept_cases({{32767, 32767, TRUNC_CAP, Shape::Nines, Shape::Nines, Shape::Nines},
                  {TRUNC_CAP, 131071, 95287, Shape::Random, Shape::Random, Shape::Random}},
                 0x6b78012);
}

// ---- A spectrum kept above the products ----

TEST(ExactMulSpectrum, ScratchDoublesBoundWhatEachPathUses) {
  // From exact_mul_plan(la, lb).doubles on, exact_mul, exact_mul_keep and
  // exact_mul_by_kept leave the scratch alone, on each side of every dispatch
  // boundary; the bound is the table's (columns n + 1; one transform A(N);
  // blocks A(N) and the accumulator and block sums, n + 1 + s 32-bit words).
  // A(N): the work and operand areas with their pads at length N.
  const auto A = [](int N) { return 2 * (N + SPECTRUM_PAD); };
  const struct {
    int la, lb, doubles;
  } table[] = {
      {150, 49, 200},           {49, 150, 200},           {100, 100, A(256)},         {140, 60, A(128) + 131},
      {60, 140, A(128) + 131},  {127, 75, A(256)},        {128, 75, A(256) + 140},    {75, 128, A(256) + 140},
      {1000, 10, A(32) + 511},  {511, 300, A(1024)},      {512, 300, A(1024) + 557},  {1023, 600, A(2048)},
      {1024, 600, A(2048) + 1113}, {40000, 20000, A(65536) + 40001}, {95287, 96102, A(262144)},
  };
  const uint64_t seed = 0x6b78013;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (const auto& e : table) {
    SCOPED_TRACE(testing::Message() << "la " << e.la << " lb " << e.lb);
    const int fp = exact_mul_plan(e.la, e.lb).doubles;
    EXPECT_EQ(fp, e.doubles);
    EXPECT_EQ(exact_mul_plan(e.lb, e.la).doubles, fp);
    const std::vector<int32_t> a = exact_record(make_limbs(rng, e.la, 100000, Shape::Random), e.la);
    const std::vector<int32_t> b = exact_record(make_limbs(rng, e.lb, 100000, Shape::Random), e.lb);
    const size_t from = 8 * (size_t)fp, total = 8 * (size_t)FFT_SCRATCH_DOUBLES;
    std::vector<int32_t> dst(e.la + e.lb + 2, kPattern32);
    std::vector<double>* scratch = &dirty_scratch();
    exact_mul(a.data(), b.data(), dst.data(), scratch->data());
    ASSERT_TRUE(is_product(dst.data(), a.data(), b.data()));
    EXPECT_TRUE(scratch_untouched(*scratch, from, total)) << "exact_mul";
    const int N = exact_mul_plan(e.la, e.lb).kept_N;
    if (N == 0) continue;
    scratch = &dirty_scratch();
    exact_mul_keep(a.data(), b.data(), dst.data(), scratch->data());
    ASSERT_TRUE(is_product(dst.data(), a.data(), b.data()));
    EXPECT_TRUE(scratch_untouched(*scratch, from, total)) << "exact_mul_keep";
    // The operand area holds b's spectrum as exact_spectra forms it.
    std::vector<double> spectrum(N + SPECTRUM_PAD);
    exact_spectra(b.data(), spectrum.data(), N);
    const double* const op = scratch->data() + exact_mul_plan(e.la, e.lb).operand;
    EXPECT_EQ(std::memcmp(spectrum.data(), op, sizeof(double) * spectrum.size()), 0);
    exact_mul_by_kept(a.data(), b.data(), dst.data(), scratch->data(), N);
    ASSERT_TRUE(is_product(dst.data(), a.data(), b.data()));
    EXPECT_TRUE(scratch_untouched(*scratch, from, total)) << "exact_mul_by_kept";
  }
}

// b's spectrum formed by exact_spectra right where the scratch the products
// use ends, then a * b, an unrelated product u * v, x * b, and a * b into a,
// each against GMP; the spectrum is left as it was.  Then once with the
// spectrum outside the scratch.  Every tier.
TEST(ExactMulSpectrum, AgainstASpectrumKeptAboveTheProducts) {
  struct C {
    int la, lb, lx, lu, lv;
  };
  const C cases[] = {
      {140, 60, 150, 60, 60},     // N = 128: a in blocks, x in blocks; u v by the columns
      {100, 100, 127, 200, 100},  // N = 256, one transform each; u v in blocks at 256
      {128, 75, 125, 300, 300},   // a in blocks, x one transform; u v at N = 1024
      {1023, 600, 1024, 20, 3000},  // N = 2048: one transform, then blocks
      {40000, 20000, 30000, 5000, 5000},
  };
  const uint64_t seed = 0x6b78014;
  on_every_tier([&] {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    for (const C& c : cases) {
      SCOPED_TRACE(testing::Message() << "la " << c.la << " lb " << c.lb << " lx " << c.lx << " lu " << c.lu
                                      << " lv " << c.lv);
      const int N = exact_mul_plan(c.la, c.lb).kept_N;
      ASSERT_GT(N, 0);
      ASSERT_EQ(exact_mul_plan(c.lx, c.lb).kept_N, N);
      const std::vector<int32_t> a = exact_record(make_limbs(rng, c.la, 100000, Shape::Random), c.la + c.lb);
      const std::vector<int32_t> b = exact_record(make_limbs(rng, c.lb, 100000, Shape::Random), c.lb);
      const std::vector<int32_t> x = exact_record(make_limbs(rng, c.lx, 100000, Shape::Nines), c.lx);
      const std::vector<int32_t> u = exact_record(make_limbs(rng, c.lu, 100000, Shape::Random), c.lu);
      const std::vector<int32_t> v = exact_record(make_limbs(rng, c.lv, 100000, Shape::Random), c.lv);
      const int at = std::max({exact_mul_plan(c.la, c.lb).doubles, exact_mul_plan(c.lx, c.lb).doubles,
                               exact_mul_plan(c.lu, c.lv).doubles});
      std::vector<double> outside(N + SPECTRUM_PAD);
      for (double* spectrum : {dirty_scratch().data() + at, outside.data()}) {
        double* const scratch = dirty_scratch().data();
        exact_spectra(b.data(), spectrum, N);
        const std::vector<double> formed(spectrum, spectrum + N + SPECTRUM_PAD);
        std::vector<int32_t> ab(c.la + c.lb + 2, kPattern32), xb(c.lx + c.lb + 2, kPattern32);
        std::vector<int32_t> uv(c.lu + c.lv + 2, kPattern32), in_a = a;
        exact_mul_by_spectrum(a.data(), c.lb, spectrum, ab.data(), scratch, N);
        ASSERT_TRUE(is_product(ab.data(), a.data(), b.data()));
        exact_mul(u.data(), v.data(), uv.data(), scratch);
        ASSERT_TRUE(is_product(uv.data(), u.data(), v.data()));
        exact_mul_by_spectrum(x.data(), c.lb, spectrum, xb.data(), scratch, N);
        ASSERT_TRUE(is_product(xb.data(), x.data(), b.data()));
        exact_mul_by_spectrum(in_a.data(), c.lb, spectrum, in_a.data(), scratch, N);
        ASSERT_EQ(in_a[0], ab[0]);
        ASSERT_TRUE(limbs_equal(in_a.data() + 1, ab.data() + 1, ab[0]));
        ASSERT_EQ(in_a[c.la + c.lb + 1], kPattern32);
        EXPECT_EQ(std::memcmp(formed.data(), spectrum, sizeof(double) * formed.size()), 0)
            << "spectrum changed";
      }
    }
  });
}

// a's spectra (blocks where exact_mul cuts a into blocks) kept at the top of
// the scratch, b's in the operand area or outside the scratch: a * b by
// exact_mul_spectra against GMP, twice, with an unrelated product between;
// both sets of spectra are left as they are.  Every tier.
TEST(ExactMulSpectrum, BothSpectraKept) {
  const struct {
    int la, lb, blocks;
  } cases[] = {
      {100, 100, 1},    {127, 75, 1},  {75, 127, 1},      {128, 75, 2},      {254, 100, 2},   {255, 100, 3},
      {1000, 10, 67},   {140, 60, 3},  {1024, 600, 2},    {40000, 20000, 2}, {3000, 1023, 3}, {3000, 1024, 2},
  };
  const uint64_t seed = 0x6b78015;
  on_every_tier([&] {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "la " << c.la << " lb " << c.lb);
      const int N = exact_mul_plan(c.la, c.lb).kept_N;
      ASSERT_GT(N, 0);
      ASSERT_EQ(exact_block_count(c.la, N), c.blocks);
      ASSERT_EQ(exact_block_count(c.lb, N), 1);
      const std::vector<int32_t> a = exact_record(make_limbs(rng, c.la, 100000, Shape::Random), c.la);
      const std::vector<int32_t> b = exact_record(make_limbs(rng, c.lb, 100000, Shape::Nines), c.lb);
      const std::vector<int32_t> u = exact_record(make_limbs(rng, 300, 100000, Shape::Random), 300);
      std::vector<double> outside(N + SPECTRUM_PAD);
      for (bool in_operand_area : {true, false}) {
        SCOPED_TRACE(in_operand_area ? "b's spectrum in the operand area" : "b's spectrum outside the scratch");
        double* const scratch = dirty_scratch().data();
        const int size = c.blocks * (N + SPECTRUM_PAD);
        double* const sa = scratch + FFT_SCRATCH_DOUBLES - size;
        double* const sb = in_operand_area ? scratch + N + SPECTRUM_PAD : outside.data();
        ASSERT_LE(exact_mul_plan(c.la, c.lb).doubles, FFT_SCRATCH_DOUBLES - size);
        ASSERT_LE(exact_mul_plan(300, 300).doubles, FFT_SCRATCH_DOUBLES - size);
        exact_spectra(a.data(), sa, N);
        exact_spectra(b.data(), sb, N);
        const std::vector<double> formed_a(sa, sa + size), formed_b(sb, sb + N + SPECTRUM_PAD);
        std::vector<int32_t> ab(c.la + c.lb + 2, kPattern32), ab2 = ab, uu(602, kPattern32);
        exact_mul_spectra(sa, c.la, sb, c.lb, ab.data(), scratch, N);
        ASSERT_TRUE(is_product(ab.data(), a.data(), b.data()));
        if (!in_operand_area) {
          exact_mul(u.data(), u.data(), uu.data(), scratch);
          ASSERT_TRUE(is_product(uu.data(), u.data(), u.data()));
        }
        exact_mul_spectra(sa, c.la, sb, c.lb, ab2.data(), scratch, N);
        ASSERT_TRUE(limbs_equal(ab2.data(), ab.data(), c.la + c.lb + 2));
        EXPECT_EQ(std::memcmp(formed_a.data(), sa, sizeof(double) * size), 0) << "a's spectra changed";
        EXPECT_EQ(std::memcmp(formed_b.data(), sb, sizeof(double) * formed_b.size()), 0)
            << "b's spectrum changed";
      }
    }
  });
}

}  // namespace
