// SPDX-License-Identifier: MIT
// The rounding margin of the transform products: the largest distance between
// a scaled convolution value and the exact integer, for full-size operands of
// both formats.  A product stops with error05 when a value lies more than
// ROUND_LIMIT from an integer, so that is the bound that matters: a
// full-size convolution of either format must stay inside it.  The values
// seen are recorded as test properties.
//
// The convolution is formed by the same steps as the products (placement,
// real_dft_upper, pointwise product, inverse transform, scale 2/N); the exact one
// comes from GMP by packing each limb into its own 64-bit word, wide enough
// that no coefficient of the product overlaps its neighbour.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "bignum/transform.h"
#include "fft/fft.h"
#include "fft/real_conv.h"
#include "tests/bignum/round_fixtures.h"
#include "tests/support/oracle.h"
#include "tests/support/tiers.h"

namespace {

// Largest |scaled convolution - exact value| over all product places of two
// k-limb operands.
double convolution_error(const std::vector<int32_t>& a, const std::vector<int32_t>& b, double* scratch) {
  const int k = static_cast<int>(a.size());
  const int N = transform_length(2 * k + 1);
  double* work = scratch;
  double* op = scratch + N + SPECTRUM_PAD;
  transform_place32_upper(work, N, a.data(), k);
  transform_place32_upper(op, N, b.data(), k);
  real_dft_upper(N, work);
  real_dft_upper(N, op);
  transform_mul_pointwise(work, op, N);
  real_dft(N, -1, work);

  // Word j of the packed operands holds limb k - j (least significant first).
  std::vector<uint64_t> wa(k), wb(k), wc(2 * k + 1, 0);
  for (int j = 0; j < k; ++j) {
    wa[j] = static_cast<uint64_t>(a[k - 1 - j]);
    wb[j] = static_cast<uint64_t>(b[k - 1 - j]);
  }
  Mpz x, y;
  mpz_import(x, k, -1, 8, 0, 0, wa.data());
  mpz_import(y, k, -1, 8, 0, 0, wb.data());
  mpz_mul(x, x, y);
  size_t words = 0;
  mpz_export(wc.data(), &words, -1, 8, 0, 0, x);
  // Coefficient j (of the product of the last limbs when j = 0) is product
  // place 2k - j, at work index N - 2 - j.
  const double scale = 2.0 / N;
  double worst = 0;
  for (int j = 0; j < 2 * k - 1; ++j) worst = std::fmax(worst, std::fabs(work[N - 2 - j] * scale - (double)wc[j]));
  return worst;
}

struct Case {
  const char* name;
  int k, base;
  Shape shape;
  double bound;
};

TEST(TransformMargin, FullSizeConvolutions) {
  // Base 10000 at TRUNC_CAP limbs (N = 2^19): the truncated stage and the
  // final division.  Base 100000 at 100000 limbs (N = 2^18): the size of the
  // exact stage's last products, about 10^6 digits.  Each must pass the
  // round-off check; the truncated stage, whose values are 100 times smaller,
  // keeps a margin of 8 times below it (0.0039 and 0.0156 seen), the exact
  // stage's largest products come close to half of it (0.133 seen).
  const Case cases[] = {
      {"trunc_random", TRUNC_CAP, 10000, Shape::Random, ROUND_LIMIT / 8},
      {"trunc_nines", TRUNC_CAP, 10000, Shape::Nines, ROUND_LIMIT / 8},
      {"exact_random", 100000, 100000, Shape::Random, ROUND_LIMIT},
  };
  const uint64_t seed = 0x6b78601;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  std::vector<double>& scratch = dirty_scratch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int32_t> a = make_limbs(rng, c.k, c.base, c.shape), b = make_limbs(rng, c.k, c.base, c.shape);
    const double err = convolution_error(a, b, scratch.data());
    RecordProperty(c.name, std::to_string(err));
    EXPECT_LE(err, c.bound);
  }
}

// ---- The stated limits, with the worst operands a search found ----
//
// bignum/bignum.h states for which factor lengths a product is exact and
// passes the round-off check whatever its limbs: the shorter factor of an
// exact product at most EXACT_ANY_LIMBS (16383, N <= 2^15), a truncated one up
// to TRUNC_CAP (N = 2^19).  At each limit, on every tier: all largest limbs,
// and the operands of round_fixtures.h; the product through the entry equals
// GMP's, and the largest distance from the exact coefficient, formed by the
// products' own steps (real_conv_mul_upper, real_conv_square_upper), stays at
// or below the stated worst.

// Largest |scaled convolution - exact coefficient| of a * b (b empty: a^2) by
// the products' own steps.
double product_error(const std::vector<int32_t>& a, const std::vector<int32_t>& b, double* scratch) {
  const bool square = b.empty();
  const std::vector<int32_t>& f = square ? a : b;
  const int k = static_cast<int>(a.size());
  const int N = transform_length(2 * k + 1);
  transform_place32_upper(scratch, N, a.data(), k);
  if (square) {
    real_conv_square_upper(N, scratch);
  } else {
    transform_place32_upper(scratch + N + SPECTRUM_PAD, N, f.data(), k);
    real_conv_mul_upper(N, scratch, scratch + N + SPECTRUM_PAD);
  }
  std::vector<uint64_t> wa(k), wb(k), wc(2 * k + 1, 0);
  for (int j = 0; j < k; ++j) {
    wa[j] = static_cast<uint64_t>(a[k - 1 - j]);
    wb[j] = static_cast<uint64_t>(f[k - 1 - j]);
  }
  Mpz x, y;
  mpz_import(x, k, -1, 8, 0, 0, wa.data());
  mpz_import(y, k, -1, 8, 0, 0, wb.data());
  mpz_mul(x, x, y);
  size_t words = 0;
  mpz_export(wc.data(), &words, -1, 8, 0, 0, x);
  const double scale = 2.0 / N;
  double worst = 0;
  for (int j = 0; j < 2 * k - 1; ++j)
    worst = std::fmax(worst, std::fabs(scratch[N - 2 - j] * scale - (double)wc[j]));
  return worst;
}

// A factor of s largest limbs with the listed ones zero.
template <size_t Z>
std::vector<int32_t> with_zeros(int s, int top, const int (&zeros)[Z]) {
  std::vector<int32_t> v(s, top);
  for (int z : zeros)
    if (z >= 0) v[z] = 0;
  return v;
}

// The product through its entry against GMP: exact_mul, exact_square (count
// 2s), trunc_mul and trunc_square_fft (all places kept), each in its format.
testing::AssertionResult entry_is_exact(bool exact, const std::vector<int32_t>& a, const std::vector<int32_t>& b,
                                        double* scratch) {
  const bool square = b.empty();
  const int s = static_cast<int>(a.size());
  Mpz x, y;
  if (exact) {
    mpz_from_limbs32(x, a.data(), s);
    mpz_from_limbs32(y, (square ? a : b).data(), s);
  } else {
    std::vector<int16_t> a16(a.begin(), a.end()), b16(b.begin(), b.end());
    mpz_from_limbs16(x, a16.data(), s);
    mpz_from_limbs16(y, (square ? a16 : b16).data(), s);
  }
  mpz_mul(x, x, y);
  if (exact) {
    std::vector<int32_t> ra = exact_record(a, 2 * s), rb = exact_record(square ? a : b, s);
    if (square)
      exact_square(ra.data(), ra.data(), s, 2 * s, scratch);
    else
      exact_mul(ra.data(), rb.data(), ra.data(), scratch);
    const std::vector<int32_t> want = limbs32_of(x);
    if (ra[0] != static_cast<int32_t>(want.size())) return testing::AssertionFailure() << "length word " << ra[0];
    return limbs_equal(ra.data() + 1, want.data(), ra[0]);
  }
  // Truncated: the leading min(2s, cap) places kept, against the exact
  // product's (its length word the product's number of limbs).
  std::vector<int16_t> ra = trunc_record(a, s, 2 * s), rb = trunc_record(square ? a : b, s, s);
  const int lc = 2 * s < TRUNC_CAP ? 2 * s : TRUNC_CAP;
  if (square)
    trunc_square_fft(ra.data(), ra.data(), s, lc, scratch);
  else
    trunc_mul(ra.data(), rb.data(), ra.data(), s, s, 2 * s, scratch, TRUNC_CAP);
  const std::vector<int16_t> want = limbs16_of(x);  // the exact product's limbs
  const int32_t L = trunc_len_get(ra.data());
  if (L != static_cast<int32_t>(want.size()))
    return testing::AssertionFailure() << "length word " << L << ", product of " << want.size() << " limbs";
  const int kept = lc < L ? lc : L;
  if (square) return limbs_equal(ra.data() + 2, want.data(), kept);
  // trunc_mul past lc = la + lb keeps guard places only: the leading places or
  // one unit of the last below them, as bignum/bignum.h states.
  Mpz w, got;
  mpz_from_limbs16(w, want.data(), kept);
  mpz_from_limbs16(got, ra.data() + 2, kept);
  mpz_sub(w, w, got);
  if (mpz_cmp_ui(w.z, 0) >= 0 && mpz_cmp_ui(w.z, 1) <= 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "leading limbs minus kept = " << mpz_get_si(w);
}

TEST(RoundLimits, WorstFoundOperandsAtEachStatedLimit) {
  namespace rf = round_fixtures;
  std::vector<double>& scratch = dirty_scratch();
  const std::vector<int32_t> none;
  struct Limit {
    const char* what;
    bool exact;
    std::vector<int32_t> a, b;  // b empty: a square
    double worst;               // the stated worst distance
  };
  const int E = EXACT_ANY_LIMBS, T = TRUNC_CAP, e9 = EXACT_MAX_LIMB, t9 = TRUNC_MAX_LIMB;
  const Limit limits[] = {
      {"exact mul, all 99999", true, std::vector<int32_t>(E, e9), std::vector<int32_t>(E, e9), 0.125},
      {"exact mul, found on portable", true, with_zeros(E, e9, rf::exact_mul_portable_a),
       with_zeros(E, e9, rf::exact_mul_portable_b), 0.125},
      {"exact mul, found on avx2", true, with_zeros(E, e9, rf::exact_mul_avx2_a), with_zeros(E, e9, rf::exact_mul_avx2_b),
       0.125},
      {"exact square, all 99999", true, std::vector<int32_t>(E, e9), none, 0.125},
      {"exact square, found on portable", true, with_zeros(E, e9, rf::exact_square_portable_a), none, 0.125},
      {"exact square, found on avx2", true, with_zeros(E, e9, rf::exact_square_avx2_a), none, 0.125},
      {"trunc mul, all 9999", false, std::vector<int32_t>(T, t9), std::vector<int32_t>(T, t9), 0.03125},
      {"trunc mul, found on portable", false, with_zeros(T, t9, rf::trunc_mul_portable_a),
       with_zeros(T, t9, rf::trunc_mul_portable_b), 0.03125},
      {"trunc mul, found on avx2", false, with_zeros(T, t9, rf::trunc_mul_avx2_a), with_zeros(T, t9, rf::trunc_mul_avx2_b),
       0.03125},
      {"trunc square, all 9999", false, std::vector<int32_t>(T, t9), none, 0.03125},
      {"trunc square, found on portable", false, with_zeros(T, t9, rf::trunc_square_portable_a), none, 0.03125},
      {"trunc square, found on avx2", false, with_zeros(T, t9, rf::trunc_square_avx2_a), none, 0.03125},
  };
  for (CpuTier tier : machine_tiers()) {
    run_tier(tier);
    for (const Limit& l : limits) {
      SCOPED_TRACE(testing::Message() << l.what << ", run on " << cpu_tier_name(tier));
      const double err = product_error(l.a, l.b, scratch.data());
      RecordProperty(std::string(l.what) + " on " + cpu_tier_name(tier), std::to_string(err));
      EXPECT_LE(err, l.worst);
      EXPECT_TRUE(entry_is_exact(l.exact, l.a, l.b, scratch.data()));
    }
  }
  run_tier(cpu_tier_best());
}

}  // namespace
