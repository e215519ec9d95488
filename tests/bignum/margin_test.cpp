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
#include "tests/support/oracle.h"

namespace {

// Largest |scaled convolution - exact value| over all product places of two
// k-limb operands.
double convolution_error(const std::vector<int32_t>& a, const std::vector<int32_t>& b, double* scratch) {
  const int k = static_cast<int>(a.size());
  const int N = transform_length(2 * k + 1);
  double* work = scratch;
  double* op = scratch + N + 4;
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

}  // namespace
