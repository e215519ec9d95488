// SPDX-License-Identifier: MIT
// trunc_mul, trunc_mul_fft and trunc_mul_fft_blocked against GMP's exact
// product of the used limbs: exact when all places are kept, the floor for the
// blocked product, the floor or one unit below it with guard places; length
// words, the leading-place-zero cases, capping and aliasing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum_internal.h"
#include "tests/support/oracle.h"
#include "tests/support/tiers.h"

namespace {

// A TruncNum operand: a record with n stored limbs of the given shape and length word len.
std::vector<int16_t> operand(std::mt19937_64& rng, int n, int32_t len, Shape sh, int room = 0) {
  return trunc_record(make_limbs(rng, n, 10000, sh), len, room > n ? room : n);
}

// Checks the record r that a truncated product left for the first la limbs of
// a and lb of b, lc limbs kept, room for lc limbs (guard unit after it):
// length word La + Lb or one less, stored extent, limb range, leading limb, and
// floor - kept within [0, max_below], floor being the leading places of GMP's
// exact product that the record claims to hold.
testing::AssertionResult check_trunc(const int16_t* r, const int16_t* a, const int16_t* b, int la, int lb, int lc,
                                     int max_below, int* below = nullptr) {
  const int32_t La = trunc_len_get(a), Lb = trunc_len_get(b), L = trunc_len_get(r);
  if (L != La + Lb && L != La + Lb - 1)
    return testing::AssertionFailure() << "length word " << L << ", operands " << La << " + " << Lb;
  const int z = La + Lb - L;  // 1 when the leading place is zero
  const int n = la + lb;
  const int stored = (lc == n && z == 1) ? lc - 1 : lc;
  if (r[lc + 2] != kPattern16) return testing::AssertionFailure() << "guard unit after the room overwritten";
  if (r[2] == 0) return testing::AssertionFailure() << "leading limb zero";
  for (int k = 1; k <= stored; ++k)
    if (r[k + 1] < 0 || r[k + 1] > 9999) return testing::AssertionFailure() << "limb " << k << " is " << r[k + 1];
  Mpz p, y, base, got;
  mpz_from_limbs16(p, a + 2, la);
  mpz_from_limbs16(y, b + 2, lb);
  mpz_mul(p, p, y);
  mpz_ui_pow_ui(base, 10000, n - z - stored);
  mpz_fdiv_q(p, p, base);
  mpz_from_limbs16(got, r + 2, stored);
  mpz_sub(p, p, got);
  if (mpz_cmp_ui(p.z, 0) < 0 || mpz_cmp_ui(p.z, max_below) > 0) {
    char* s = mpz_get_str(nullptr, 10, p);
    std::string diff = std::string(s).substr(0, 40);
    void (*freefunc)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &freefunc);
    freefunc(s, std::strlen(s) + 1);
    return testing::AssertionFailure() << "floor minus kept = " << diff << " (allowed 0 .. " << max_below << ")";
  }
  if (below) *below += mpz_cmp_ui(p.z, 0) != 0;
  return testing::AssertionSuccess();
}

struct Case {
  int la, lb;
  Shape sa, sb;
};

TEST(TruncMul, AllPlacesKeptIsExactAcrossDispatch) {
  // lc = la + lb: the kept limbs are the exact product; N follows the shorter
  // count, one transform up to N/2 - 1 limbs of the longer one, blocks beyond.
  const Case cases[] = {
      {1, 1, Shape::Random, Shape::Random},     {1, 1, Shape::SmallLead, Shape::SmallLead},
      {1, 2, Shape::Random, Shape::Random},     {2, 2, Shape::Nines, Shape::Nines},
      {3, 7, Shape::Random, Shape::One},        {75, 75, Shape::Random, Shape::Random},
      {127, 64, Shape::Random, Shape::Random},  {128, 64, Shape::Random, Shape::Random},
      {127, 75, Shape::Nines, Shape::Nines},    {128, 75, Shape::Nines, Shape::Nines},
      {381, 100, Shape::Random, Shape::Random}, {1000, 10, Shape::ZeroRuns, Shape::Random},
      {10, 1000, Shape::Random, Shape::Nines},  {4000, 4000, Shape::Random, Shape::Random},
      {4000, 4000, Shape::Nines, Shape::Nines}, {5000, 300, Shape::SmallLead, Shape::ZeroRuns},
      {100000, 30000, Shape::Random, Shape::Random},
  };
  const uint64_t seed = 0x6b78201;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "la " << c.la << " (" << shape_name(c.sa) << ") lb " << c.lb << " ("
                                    << shape_name(c.sb) << ")");
    const std::vector<int16_t> a = operand(rng, c.la, c.la, c.sa), b = operand(rng, c.lb, c.lb, c.sb);
    const int lc = c.la + c.lb;
    std::vector<int16_t> ab(lc + 3, kPattern16), ba(lc + 3, kPattern16);
    trunc_mul(a.data(), b.data(), ab.data(), c.la, c.lb, lc, scratch.data(), TRUNC_CAP);
    ASSERT_TRUE(check_trunc(ab.data(), a.data(), b.data(), c.la, c.lb, lc, 0));
    trunc_mul(b.data(), a.data(), ba.data(), c.lb, c.la, lc, scratch.data(), TRUNC_CAP);
    ASSERT_TRUE(check_trunc(ba.data(), b.data(), a.data(), c.lb, c.la, lc, 0));
  }
}

TEST(TruncMul, SingleLimbProducts) {
  // 99 * 99 = 9801 has a zero leading place: length word 1, one limb.
  // 100 * 100 = 1 0000: length word 2, limbs (1, 0).
  std::vector<double>& scratch = dirty_scratch();
  const std::vector<int16_t> n99 = trunc_record({99}, 1, 1), n100 = trunc_record({100}, 1, 1);
  std::vector<int16_t> r(5, kPattern16);
  trunc_mul(n99.data(), n99.data(), r.data(), 1, 1, 2, scratch.data(), TRUNC_CAP);
  EXPECT_EQ(trunc_len_get(r.data()), 1);
  EXPECT_EQ(r[2], 9801);
  EXPECT_EQ(r[4], kPattern16);
  trunc_mul(n100.data(), n100.data(), r.data(), 1, 1, 2, scratch.data(), TRUNC_CAP);
  EXPECT_EQ(trunc_len_get(r.data()), 2);
  EXPECT_EQ(r[2], 1);
  EXPECT_EQ(r[3], 0);
}

TEST(TruncMul, GuardPlacesKeepFloorOrOneBelow) {
  // trunc_mul_fft with lc < la + lb, including a zero leading place (small
  // leading limbs) where the last limb comes from the tail.
  const uint64_t seed = 0x6b78202;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  int below = 0, total = 0;
  for (auto [la, lb] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {5, 5}, {40, 30}, {300, 300}, {2047, 1000}})
    for (Shape sh : {Shape::Random, Shape::Nines, Shape::SmallLead, Shape::ZeroRuns})
      for (int drop : {1, 2, 3, 4, 5, 6, 9, la}) {
        const int lc = la + lb - drop;
        if (lc < 1) continue;
        SCOPED_TRACE(testing::Message() << "la " << la << " lb " << lb << " lc " << lc << " " << shape_name(sh));
        const std::vector<int16_t> a = operand(rng, la, 7 + la, sh), b = operand(rng, lb, -3, sh);
        std::vector<int16_t> r(lc + 3, kPattern16);
        trunc_mul_fft(a.data(), b.data(), r.data(), la, lb, lc, scratch.data());
        ASSERT_TRUE(check_trunc(r.data(), a.data(), b.data(), la, lb, lc, 1, &below));
        ++total;
      }
  RecordProperty("one_unit_below", std::to_string(below) + " of " + std::to_string(total));
}

TEST(TruncMul, BlockedProductTruncatesExactly) {
  // trunc_mul_fft_blocked forms every place with a full carry: the kept limbs
  // are the floor, whatever lc.
  const uint64_t seed = 0x6b78203;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  struct B {
    int la, lb, N;
  };
  for (const B& c : {B{100, 100, 256}, B{500, 60, 128}, B{127, 3, 8}, B{1000, 1000, 2048}, B{3000, 2000, 4096}})
    for (Shape sh : {Shape::Random, Shape::Nines, Shape::SmallLead})
      for (int lc : {1, 2, c.la, c.la + c.lb - 5, c.la + c.lb - 1, c.la + c.lb}) {
        SCOPED_TRACE(testing::Message() << "la " << c.la << " lb " << c.lb << " N " << c.N << " lc " << lc << " "
                                        << shape_name(sh));
        const std::vector<int16_t> a = operand(rng, c.la, c.la, sh), b = operand(rng, c.lb, 2 * c.lb, sh);
        std::vector<int16_t> r(lc + 3, kPattern16);
        trunc_mul_fft_blocked(a.data(), b.data(), r.data(), c.la, c.lb, lc, scratch.data(), c.N);
        ASSERT_TRUE(check_trunc(r.data(), a.data(), b.data(), c.la, c.lb, lc, 0));
      }
}

TEST(TruncMul, CapLimitsCountsOnlyWhenReached) {
  // With a small cap: lc >= cap sets lc = cap and clips la, lb to the cap
  // (one transform or blocks after that); lc < cap leaves all three alone.
  const uint64_t seed = 0x6b78204;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  const int cap = 3000;
  struct C {
    int la, lb, lc, used_a, used_b, kept, max_below;
  };
  const C cases[] = {
      {1400, 1500, 2900, 1400, 1500, 2900, 0},  // below the cap: exact
      {1900, 1900, 3800, 1900, 1900, 3000, 1},  // one transform with guard places
      {3000, 2000, 5000, 3000, 2000, 3000, 0},  // N = 4096, blocks of 2047
      {5000, 2000, 7000, 3000, 2000, 3000, 0},  // la clipped to the cap
      {4000, 4000, 8000, 3000, 3000, 3000, 1},  // both clipped, one transform
  };
  for (const C& c : cases) {
    SCOPED_TRACE(testing::Message() << "la " << c.la << " lb " << c.lb << " lc " << c.lc);
    const std::vector<int16_t> a = operand(rng, std::min(c.la, cap), c.la, Shape::Random);
    const std::vector<int16_t> b = operand(rng, std::min(c.lb, cap), c.lb, Shape::Random);
    std::vector<int16_t> r(c.kept + 3, kPattern16);
    trunc_mul(a.data(), b.data(), r.data(), c.la, c.lb, c.lc, scratch.data(), cap);
    ASSERT_TRUE(check_trunc(r.data(), a.data(), b.data(), c.used_a, c.used_b, c.kept, c.max_below));
  }
}

TEST(TruncMul, CappedLongByShortGoesThroughBlocks) {
  // Length words 200000 and 100000: lc = 300000 >= TRUNC_CAP becomes 262143,
  // la and lb stay, N = 262144, A in blocks of 131071 and 68929 limbs.  The
  // dispatcher's record equals the blocked member's and the floor of the product.
  const uint64_t seed = 0x6b78205;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  const std::vector<int16_t> a = operand(rng, 200000, 200000, Shape::Random);
  const std::vector<int16_t> b = operand(rng, 100000, 100000, Shape::Random);
  std::vector<int16_t> r(TRUNC_CAP + 3, kPattern16), direct = r;
  trunc_mul(a.data(), b.data(), r.data(), 200000, 100000, 300000, scratch.data(), TRUNC_CAP);
  ASSERT_TRUE(check_trunc(r.data(), a.data(), b.data(), 200000, 100000, TRUNC_CAP, 0));
  trunc_mul_fft_blocked(a.data(), b.data(), direct.data(), 200000, 100000, TRUNC_CAP, scratch.data(), 262144);
  EXPECT_TRUE(limbs_equal(r.data(), direct.data(), TRUNC_CAP + 3));
}

TEST(TruncMul, FullCapInOneTransformOf2To19) {
  // la = lb = lc = TRUNC_CAP: N = 2^19 and the areas with their pads fill the
  // whole scratch.  Records longer than the cap (length word 300000) keep their
  // magnitude in the length word.
  const uint64_t seed = 0x6b78206;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  const std::vector<int16_t> a = operand(rng, TRUNC_CAP, 300000, Shape::Random);
  const std::vector<int16_t> b = operand(rng, TRUNC_CAP, TRUNC_CAP, Shape::Random);
  std::vector<int16_t> r(TRUNC_CAP + 3, kPattern16);
  trunc_mul(a.data(), b.data(), r.data(), 300000, TRUNC_CAP, 300000 + TRUNC_CAP, scratch.data(), TRUNC_CAP);
  ASSERT_TRUE(check_trunc(r.data(), a.data(), b.data(), TRUNC_CAP, TRUNC_CAP, TRUNC_CAP, 1));
}

TEST(TruncMul, FullCapNines) {
  const std::vector<int16_t> a = trunc_record(std::vector<int32_t>(TRUNC_CAP, 9999), TRUNC_CAP, TRUNC_CAP);
  std::vector<int16_t> r(TRUNC_CAP + 3, kPattern16);
  std::vector<double>& scratch = dirty_scratch();
  trunc_mul_fft(a.data(), a.data(), r.data(), TRUNC_CAP, TRUNC_CAP, TRUNC_CAP, scratch.data());
  // (10^(4k) - 1)^2 = 10^(8k) - 2 * 10^(4k) + 1: its leading k limbs are
  // 9999 ... 9999 9998 and the rest 0 ... 0 1.  With the remainder that small,
  // the positive carry lost beyond the guard places takes the kept limbs one
  // unit below the floor: the last limb is 9997.
  ASSERT_TRUE(check_trunc(r.data(), a.data(), a.data(), TRUNC_CAP, TRUNC_CAP, TRUNC_CAP, 1));
  std::vector<int16_t> want(TRUNC_CAP, 9999);
  want[TRUNC_CAP - 1] = 9997;
  EXPECT_EQ(trunc_len_get(r.data()), 2 * TRUNC_CAP);
  EXPECT_TRUE(limbs_equal(r.data() + 2, want.data(), TRUNC_CAP));
}

TEST(TruncMul, CarryLostBeyondTheGuardPlacesLowersTheLengthWord) {
  // A = 10000^la - 1 (all 9999), B = 10000^(lb-1) + 1 (limbs 1, 0 ... 0, 1),
  // la >= lb: A * B = 10000^(la+lb-1) + 10000^la - 10000^(lb-1) - 1, whose
  // la + lb places are 0001, then lb - 1 zeros, then 9999s.  The convolution
  // is 9999 at places 2 ... lb and 19998 from place lb + 1 on, so the carry
  // that makes place 1 a 1 starts at place lb + 1.  With lc <= lb - 4 it lies
  // beyond the guard places and is lost: place 1 comes out 0, the record
  // 9999 ... 9999 with length word La + Lb - 1, one unit of its last limb
  // below the exact leading places.  With lc = lb - 3 the guard places reach
  // it and the record is 0001 0000 ... with La + Lb; the blocked member, which
  // carries every place, always gives that.
  struct C {
    int la, lb, lc;
    bool lost;
  };
  const C cases[] = {{12, 12, 8, true},     {12, 12, 1, true},     {12, 12, 9, false},      {13, 12, 5, true},
                     {300, 300, 296, true}, {300, 300, 297, false}, {2047, 1500, 1000, true}, {2047, 1500, 1496, true}};
  std::vector<double>& scratch = dirty_scratch();
  for (const C& c : cases) {
    SCOPED_TRACE(testing::Message() << "la " << c.la << " lb " << c.lb << " lc " << c.lc);
    std::vector<int32_t> one_one(c.lb, 0);
    one_one.front() = one_one.back() = 1;
    const int32_t La = c.la + 5, Lb = -2;  // magnitudes apart from the limb counts
    const std::vector<int16_t> a = trunc_record(std::vector<int32_t>(c.la, 9999), La, c.la);
    const std::vector<int16_t> b = trunc_record(one_one, Lb, c.lb);
    // GMP: the product has all la + lb places, place 1 is 1 and places 2 ... lb are zeros.
    Mpz x, y;
    mpz_from_limbs16(x, a.data() + 2, c.la);
    mpz_from_limbs16(y, b.data() + 2, c.lb);
    mpz_mul(x, x, y);
    const std::vector<int16_t> exact = limbs16_of(x);
    ASSERT_EQ(static_cast<int>(exact.size()), c.la + c.lb);
    ASSERT_EQ(exact[0], 1);
    for (int k = 1; k < c.lb; ++k) ASSERT_EQ(exact[k], 0) << "place " << k + 1;

    std::vector<int16_t> r(c.lc + 3, kPattern16), full = r;
    trunc_mul(a.data(), b.data(), r.data(), c.la, c.lb, c.lc, scratch.data(), TRUNC_CAP);
    ASSERT_TRUE(check_trunc(r.data(), a.data(), b.data(), c.la, c.lb, c.lc, 1));
    std::vector<int16_t> want(c.lc, c.lost ? 9999 : 0);
    if (!c.lost) want[0] = 1;
    EXPECT_EQ(trunc_len_get(r.data()), c.lost ? La + Lb - 1 : La + Lb);
    EXPECT_TRUE(limbs_equal(r.data() + 2, want.data(), c.lc));

    int N = 2;  // the blocked member at the shorter factor's length, A in blocks of N/2 - 1
    while (N < 2 * c.lb + 1) N *= 2;
    trunc_mul_fft_blocked(a.data(), b.data(), full.data(), c.la, c.lb, c.lc, scratch.data(), N);
    ASSERT_TRUE(check_trunc(full.data(), a.data(), b.data(), c.la, c.lb, c.lc, 0));
    want.assign(c.lc, 0);
    want[0] = 1;
    EXPECT_EQ(trunc_len_get(full.data()), La + Lb);
    EXPECT_TRUE(limbs_equal(full.data() + 2, want.data(), c.lc));
  }
}

TEST(TruncMul, DestinationMayBeEitherFactor) {
  const uint64_t seed = 0x6b78207;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  struct C {
    int la, lb, lc, cap;
  };
  // exact, one transform; blocks; guard places after capping; blocks after capping.
  for (const C& c : {C{300, 200, 500, TRUNC_CAP}, C{2000, 100, 2100, TRUNC_CAP}, C{1500, 1400, 2900, 2000},
                     C{3000, 900, 3900, 2000}}) {
    SCOPED_TRACE(testing::Message() << "la " << c.la << " lb " << c.lb << " lc " << c.lc << " cap " << c.cap);
    const int room = std::max({c.la, c.lb, std::min(c.lc, c.cap)});
    const std::vector<int16_t> a = operand(rng, std::min(c.la, c.cap), c.la, Shape::Random, room);
    const std::vector<int16_t> b = operand(rng, std::min(c.lb, c.cap), c.lb, Shape::Random, room);
    std::vector<int16_t> sep(room + 3, kPattern16), in_a = a, in_b = b;
    trunc_mul(a.data(), b.data(), sep.data(), c.la, c.lb, c.lc, scratch.data(), c.cap);
    trunc_mul(in_a.data(), b.data(), in_a.data(), c.la, c.lb, c.lc, scratch.data(), c.cap);
    trunc_mul(a.data(), in_b.data(), in_b.data(), c.la, c.lb, c.lc, scratch.data(), c.cap);
    // Compare the stored extent: one limb less when all places are kept and
    // the leading one is zero.
    const int used = std::min(c.la, c.cap) + std::min(c.lb, c.cap), lc = std::min(c.lc, c.cap);
    const bool shorter = lc == used && trunc_len_get(sep.data()) == c.la + c.lb - 1;
    const int units = 2 + lc - (shorter ? 1 : 0);
    EXPECT_TRUE(limbs_equal(in_a.data(), sep.data(), units));
    EXPECT_TRUE(limbs_equal(in_b.data(), sep.data(), units));
  }
}

// ---- A factor's spectrum kept for a second product ----

TEST(TruncMulKept, LengthFollowsTheCappedCounts) {
  // trunc_mul's capping first, then 0 where b goes in blocks.
  const struct {
    int la, lb, lc, cap, N;
  } table[] = {
      {1, 1, 2, TRUNC_CAP, 4},           {127, 64, 191, TRUNC_CAP, 256},        {128, 64, 192, TRUNC_CAP, 256},
      {64, 128, 192, TRUNC_CAP, 0},      {64, 127, 191, TRUNC_CAP, 256},        {5000, 2000, 7000, 3000, 4096},
      {2000, 5000, 7000, 3000, 0},       {4000, 4000, 8000, 3000, 8192},        {200000, 100000, 300000, TRUNC_CAP, 1 << 18},
      {100000, 200000, 300000, TRUNC_CAP, 0}, {473634, 303105, 776739, TRUNC_CAP, 1 << 19},
  };
  for (const auto& e : table)
    EXPECT_EQ(trunc_mul_plan(e.la, e.lb, e.lc, e.cap).kept_N, e.N) << "la " << e.la << " lb " << e.lb << " lc " << e.lc;
}

TEST(TruncMulKept, KeepAndByKeptGiveTruncMulsRecord) {
  // As the merges call them: length words as counts, lc their sum.  keep(a, b)
  // and then by_kept(c, b) leave trunc_mul's records unit for unit, and the
  // floor of GMP's product of the used limbs or one unit below it (guard places);
  // then with destinations that are factors.
  struct C {
    int La, Lb, Lc, cap;
    Shape sh;
  };
  const C cases[] = {
      {300, 200, 250, TRUNC_CAP, Shape::Random},   {300, 200, 250, TRUNC_CAP, Shape::Nines},
      {2000, 100, 127, TRUNC_CAP, Shape::Random},  {2000, 100, 128, TRUNC_CAP, Shape::SmallLead},
      {127, 64, 381, TRUNC_CAP, Shape::ZeroRuns},  {4000, 2000, 1900, 3000, Shape::Random},
      {1900, 1900, 1600, 3000, Shape::Nines},      {3500, 3400, 2900, 3000, Shape::Random},
      {226954, 141689, 161417, TRUNC_CAP, Shape::Random},  // N = 2^19, one transform each
      {153712, 65912, 75777, TRUNC_CAP, Shape::Random},    // N = 2^18, blocks, then one transform
  };
  const uint64_t seed = 0x6b78208;
  std::vector<double>& scratch = dirty_scratch();
  on_every_tier([&] {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    for (const C& c : cases) {
      SCOPED_TRACE(testing::Message() << "La " << c.La << " Lb " << c.Lb << " Lc " << c.Lc << " cap " << c.cap << " "
                                      << shape_name(c.sh));
      const int N = trunc_mul_plan(c.La, c.Lb, c.La + c.Lb, c.cap).kept_N;
      ASSERT_GT(N, 0);
      ASSERT_EQ(trunc_mul_plan(c.Lc, c.Lb, c.Lc + c.Lb, c.cap).kept_N, N);
      const std::vector<int16_t> a = operand(rng, std::min(c.La, c.cap), c.La, c.sh);
      const std::vector<int16_t> b = operand(rng, std::min(c.Lb, c.cap), c.Lb, c.sh);
      const std::vector<int16_t> x = operand(rng, std::min(c.Lc, c.cap), c.Lc, Shape::Random);
      // trunc_mul's records first: it uses the scratch, which must then be
      // left to the kept spectrum.
      auto used = [&](int l, int lc) { return lc >= c.cap ? std::min(l, c.cap) : l; };
      const std::vector<int16_t>* fs[3] = {&a, &x, &a};
      const int Ls[3] = {c.La, c.Lc, c.La};
      std::vector<int16_t> want[3], got[3];
      for (int k = 0; k < 3; ++k) {
        const int kept = std::min(Ls[k] + c.Lb, c.cap);
        got[k] = want[k] = std::vector<int16_t>(kept + 3, kPattern16);
        trunc_mul(fs[k]->data(), b.data(), want[k].data(), Ls[k], c.Lb, Ls[k] + c.Lb, scratch.data(), c.cap);
      }
      // keep(a, b), by_kept(x, b), and by_kept(a, b) again: the spectrum stays valid.
      trunc_mul_keep(a.data(), b.data(), got[0].data(), c.La, c.Lb, c.La + c.Lb, scratch.data(), c.cap);
      for (int k = 1; k < 3; ++k)
        trunc_mul_by_kept(fs[k]->data(), b.data(), got[k].data(), Ls[k], c.Lb, Ls[k] + c.Lb, scratch.data(), c.cap,
                          N);
      for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k == 0 ? "keep" : k == 1 ? "by_kept" : "by_kept again");
        const int lc = Ls[k] + c.Lb, kept = std::min(lc, c.cap), uf = used(Ls[k], lc), ub = used(c.Lb, lc);
        ASSERT_TRUE(check_trunc(got[k].data(), fs[k]->data(), b.data(), uf, ub, kept, kept < uf + ub ? 1 : 0));
        ASSERT_TRUE(limbs_equal(got[k].data(), want[k].data(), kept + 3));
      }

      // Destinations that are factors: keep into a, by_kept into x; then keep
      // into b, whose spectrum is formed first, and by_kept against the record
      // b was (only its length word is read).
      auto with_room = [&](const std::vector<int16_t>& r, int L, int room) {
        const int s = std::min(L, c.cap);
        return trunc_record(std::vector<int32_t>(r.begin() + 2, r.begin() + 2 + s), L, std::max(s, room));
      };
      const int kept_a = std::min(c.La + c.Lb, c.cap), kept_x = std::min(c.Lc + c.Lb, c.cap);
      std::vector<int16_t> in_a = with_room(a, c.La, kept_a), in_x = with_room(x, c.Lc, kept_x);
      std::vector<int16_t> in_b = with_room(b, c.Lb, kept_a), xb(kept_x + 3, kPattern16);
      trunc_mul_keep(in_a.data(), b.data(), in_a.data(), c.La, c.Lb, c.La + c.Lb, scratch.data(), c.cap);
      trunc_mul_by_kept(in_x.data(), b.data(), in_x.data(), c.Lc, c.Lb, c.Lc + c.Lb, scratch.data(), c.cap, N);
      ASSERT_TRUE(limbs_equal(in_a.data(), want[0].data(), kept_a + 2)) << "keep into a";
      ASSERT_TRUE(limbs_equal(in_x.data(), want[1].data(), kept_x + 2)) << "by_kept into x";
      trunc_mul_keep(a.data(), in_b.data(), in_b.data(), c.La, c.Lb, c.La + c.Lb, scratch.data(), c.cap);
      trunc_mul_by_kept(x.data(), b.data(), xb.data(), c.Lc, c.Lb, c.Lc + c.Lb, scratch.data(), c.cap, N);
      ASSERT_TRUE(limbs_equal(in_b.data(), want[0].data(), kept_a + 2)) << "keep into b";
      ASSERT_TRUE(limbs_equal(xb.data(), want[1].data(), kept_x + 3)) << "by_kept after keep into b";
    }
  });
}

}  // namespace
