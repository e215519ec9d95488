// SPDX-License-Identifier: MIT
// Every transform product member on every tier the machine has, at every
// transform length: the products run their convolutions through
// fft/real_conv.h (one product pass between the complex transforms; blocks
// against a stored spectrum), and each tier has its own passes.  With every
// place kept the products are exact, so each is compared with GMP's.  At each
// length N: the longest factors of one transform (N/2 - 1 limbs), a longer
// factor of N/2 limbs in blocks of N/2 - 1 and 1 against N/4 limbs, and the
// square of N/2 - 1 limbs.  Random limbs up to the stated limit of the exact
// members (a shorter factor of 131071 limbs, N = 2^18) and to the cap for the
// truncated ones (where the product of 2^18 - 1 limbs by 2^18 - 1 keeps the
// leading 2^18 - 1, at most one unit below); all largest limbs up to N = 2^16
// (the exact members' limit for them).

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bignum/bignum_internal.h"
#include "tests/support/oracle.h"
#include "tests/support/tiers.h"

namespace {

// The record r (ExactNum) holds exactly the integer z.
testing::AssertionResult exact_holds(const int32_t* r, mpz_srcptr z) {
  const std::vector<int32_t> want = limbs32_of(z);
  if (r[0] != static_cast<int32_t>(want.size()))
    return testing::AssertionFailure() << "length word " << r[0] << ", want " << want.size();
  return limbs_equal(r + 1, want.data(), r[0]);
}

// The TruncNum r, kept to lc limbs, holds the integer z: its length word is
// z's number of limbs, and its stored limbs are z's leading ones, or with
// limbs of z dropped (lc past the cap) that number less one unit at most.
testing::AssertionResult trunc_holds(const int16_t* r, int lc, mpz_srcptr z) {
  const std::vector<int16_t> want = limbs16_of(z);
  const int digits = static_cast<int>(want.size());
  if (trunc_len_get(r) != digits)
    return testing::AssertionFailure() << "length word " << trunc_len_get(r) << ", want " << digits;
  const int stored = lc < digits ? lc : digits;
  if (stored == digits) return limbs_equal(r + 2, want.data(), digits);
  Mpz w, k;
  mpz_from_limbs16(w, want.data(), stored);
  mpz_from_limbs16(k, r + 2, stored);
  mpz_sub(w, w, k);
  if (mpz_cmp_ui(w.z, 0) < 0 || mpz_cmp_ui(w.z, 1) > 0)
    return testing::AssertionFailure() << "the " << stored << " kept limbs are not the leading ones or one unit below";
  return testing::AssertionSuccess();
}

void exact_members(int N, Shape sh, std::mt19937_64& rng, std::vector<double>& scratch) {
  const int s = N / 2 - 1;
  struct {
    int la, lb;
  } muls[] = {{s, s}, {N / 2, N / 4}};
  for (auto [la, lb] : muls) {
    if (la + lb < SCHOOL_MAX) continue;  // the schoolbook's
    SCOPED_TRACE(testing::Message() << "exact_mul " << la << " x " << lb);
    const std::vector<int32_t> a = exact_record(make_limbs(rng, la, 100000, sh), la);
    const std::vector<int32_t> b = exact_record(make_limbs(rng, lb, 100000, sh), lb);
    std::vector<int32_t> d(la + lb + 2, kPattern32);
    exact_mul(a.data(), b.data(), d.data(), scratch.data());
    Mpz x, y;
    mpz_from_exact(x, a.data());
    mpz_from_exact(y, b.data());
    mpz_mul(x, x, y);
    ASSERT_TRUE(exact_holds(d.data(), x));
    ASSERT_EQ(d[la + lb + 1], kPattern32);
  }
  SCOPED_TRACE(testing::Message() << "exact_square " << s);
  std::vector<int32_t> r = exact_record(make_limbs(rng, s, 100000, sh), 2 * s);
  Mpz x;
  mpz_from_exact(x, r.data());
  mpz_mul(x, x, x);
  exact_square(r.data(), r.data(), s, 2 * s, scratch.data());
  ASSERT_TRUE(exact_holds(r.data(), x));
  ASSERT_EQ(r[2 * s + 1], kPattern32);
}

void trunc_members(int N, Shape sh, std::mt19937_64& rng, std::vector<double>& scratch) {
  const int s = N / 2 - 1;
  struct {
    int la, lb;
  } muls[] = {{s, s}, {N / 2, N / 4}};
  for (auto [la, lb] : muls) {
    if (la > TRUNC_CAP || lb < 1) continue;
    SCOPED_TRACE(testing::Message() << "trunc_mul " << la << " x " << lb);
    const std::vector<int16_t> a = trunc_record(make_limbs(rng, la, 10000, sh), la, la);
    const std::vector<int16_t> b = trunc_record(make_limbs(rng, lb, 10000, sh), lb, lb);
    std::vector<int16_t> d(la + lb + 3, kPattern16);
    trunc_mul(a.data(), b.data(), d.data(), la, lb, la + lb, scratch.data(), TRUNC_CAP);
    Mpz x, y;
    mpz_from_trunc_limbs(x, a.data(), la);
    mpz_from_trunc_limbs(y, b.data(), lb);
    mpz_mul(x, x, y);
    ASSERT_TRUE(trunc_holds(d.data(), la + lb < TRUNC_CAP ? la + lb : TRUNC_CAP, x));
    ASSERT_EQ(d[la + lb + 2], kPattern16);
  }
  SCOPED_TRACE(testing::Message() << "trunc_square_fft " << s);
  std::vector<int16_t> r = trunc_record(make_limbs(rng, s, 10000, sh), s, 2 * s);
  Mpz x;
  mpz_from_trunc_limbs(x, r.data(), s);
  mpz_mul(x, x, x);
  trunc_square_fft(r.data(), r.data(), s, 2 * s, scratch.data());
  ASSERT_TRUE(trunc_holds(r.data(), 2 * s, x));
  ASSERT_EQ(r[2 * s + 2], kPattern16);
}

TEST(ConvProducts, EveryMemberAtEveryTransformLengthOnEveryTier) {
  const uint64_t seed = 0x6b78c01;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::vector<double>& scratch = dirty_scratch();
  on_every_tier([&] {
    std::mt19937_64 rng(seed);
    for (int N = 4; N <= 1 << 19; N *= 2)
      for (Shape sh : {Shape::Random, Shape::Nines}) {
        SCOPED_TRACE(testing::Message() << "N " << N << " " << shape_name(sh));
        if (sh == Shape::Nines && N > 1 << 16) continue;
        if (N <= 1 << 18) exact_members(N, sh, rng, scratch);
        trunc_members(N, sh, rng, scratch);
        if (HasFatalFailure()) break;
      }
  });
}

}  // namespace
