// SPDX-License-Identifier: MIT
// exact_to_trunc: regrouping base-100000 limbs into base-10000 limbs.
#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "series/series_internal.h"
#include "tests/support/oracle.h"

namespace {

using Limbs = std::vector<int32_t>;

TEST(ExactToTrunc, Table) {
  const struct {
    Limbs in;
    Limbs out;
  } cases[] = {
      {{7}, {7}},
      {{12345}, {1, 2345}},
      {{12, 34567}, {123, 4567}},
      {{99999, 99999}, {99, 9999, 9999}},
      {{1, 2, 3}, {100, 20, 3}},
      {{12345, 67890, 12345, 67890, 12345}, {1, 2345, 6789, 123, 4567, 8901, 2345}},
      {{100, 0}, {1000, 0}},
      {{1000}, {1000}},
      {{10000}, {1, 0}},
      {{1, 0, 0, 0}, {1000, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<ExactNum> in(1 + c.in.size());
    in[0] = (int32_t)c.in.size();
    for (size_t i = 0; i < c.in.size(); i++) in[i + 1] = c.in[i];
    std::vector<TruncNum> out(c.out.size() + 2 + 3, -1);
    exact_to_trunc(out.data(), in.data(), 1);
    EXPECT_EQ(trunc_len_get(out.data()), (int32_t)c.out.size());
    EXPECT_EQ(trunc_limbs(out.data(), TRUNC_CAP), c.out);
    EXPECT_EQ(out[c.out.size() + 2], -1);
  }
}

// Lists of random and structured records, converted from the end of a buffer
// to its start (the series driver's layout, output behind the input), against
// GMP's decimal digits.
TEST(ExactToTrunc, RandomListsInOneBufferAgainstGmp) {
  const unsigned seed = 5150;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  mpz_t z;
  mpz_init(z);
  for (int iter = 0; iter < 60; iter++) {
    const int count = 1 + rng() % 9;
    std::vector<std::vector<int32_t>> want;
    std::vector<ExactNum> list;
    for (int r = 0; r < count; r++) {
      int n = 1 + rng() % (iter < 50 ? 40 : 3000);
      mpz_random_exact(z, n, (iter + r) % 4, rng);
      // Every leading-limb size: 1 to 5 digits.
      if (r % 5 != 4) {
        mpz_tdiv_q_ui(z, z, ipow(10, 1 + r % 4));
        mpz_add_ui(z, z, 1);
      }
      std::vector<ExactNum> rec(mpz_sizeinbase(z, 10) / 5 + 3);
      ExactNum* e = exact_from_mpz(rec.data(), z);
      list.insert(list.end(), rec.data(), e);
      want.push_back(mpz_digits(z, 10000));
    }
    // Buffer of 32-bit words: the list at its end, output from its start; every
    // other iteration in place, the list at the start too.
    const bool in_place = iter % 2 == 1;
    std::vector<ExactNum> buf(list.size() + 16, -1);
    ExactNum* in = in_place ? buf.data() : buf.data() + buf.size() - list.size();
    std::copy(list.begin(), list.end(), in);
    exact_to_trunc((TruncNum*)buf.data(), in, count);
    const TruncNum* p = (const TruncNum*)buf.data();
    for (int r = 0; r < count; r++) {
      ASSERT_EQ(trunc_len_get(p), (int32_t)want[r].size())
          << "iteration " << iter << " record " << r << (in_place ? " in place" : "");
      ASSERT_EQ(trunc_limbs(p, TRUNC_CAP), want[r]) << "iteration " << iter << " record " << r;
      p += want[r].size() + 2;
    }
  }
  mpz_clear(z);
}

// The longest records of the program's calls: 250000 base-10000 limbs.
TEST(ExactToTrunc, QuarterMillionLimbs) {
  const unsigned seed = 99;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  mpz_t z;
  mpz_init(z);
  mpz_random_exact(z, 200000, 0, rng);
  std::vector<ExactNum> buf(200001 + 8, -1);
  exact_from_mpz(buf.data() + 8, z);
  exact_to_trunc((TruncNum*)buf.data(), buf.data() + 8, 1);
  EXPECT_EQ(trunc_limbs((TruncNum*)buf.data(), TRUNC_CAP), mpz_digits(z, 10000));
  mpz_clear(z);
}

}  // namespace
