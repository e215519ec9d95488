// SPDX-License-Identifier: MIT
// Each evaluation on its own, on every tier: arctan_series(x, m, v) leaves in
// words 1 .. 131071 of v the first 8 * 131071 fractional digits of m atan(1/x),
// compared with MPFR's correctly rounded arctangent.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdio>
#include <string>
#include <vector>

#include "series/series_internal.h"
#include "tests/support/tiers.h"

namespace {

constexpr long DIGITS = 8L * FIXED8_WORDS;  // 1048568

// floor(frac(m atan(1/x)) 10^DIGITS), from MPFR at enough bits for every digit
// plus a margin of 512 bits.
void reference(mpz_t z, int x, int m) {
  const mpfr_prec_t prec = (mpfr_prec_t)(DIGITS * 3.3219280948873623) + 512;
  mpfr_t a;
  mpfr_init2(a, prec);
  mpfr_set_ui(a, (unsigned long)x, MPFR_RNDN);
  mpfr_ui_div(a, 1, a, MPFR_RNDN);
  mpfr_atan(a, a, MPFR_RNDN);
  mpfr_mul_ui(a, a, (unsigned long)m, MPFR_RNDN);
  mpfr_frac(a, a, MPFR_RNDN);
  mpz_t p;
  mpz_init(p);
  mpz_ui_pow_ui(p, 10, DIGITS);
  mpfr_mul_z(a, a, p, MPFR_RNDN);
  mpfr_get_z(z, a, MPFR_RNDD);
  mpz_clear(p);
  mpfr_clear(a);
}

class ArctanSeries : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ArctanSeries, FractionalDigitsAgainstMpfr) {
  const int x = GetParam().first, m = GetParam().second;
  mpz_t V, exact;
  mpz_inits(V, exact, nullptr);
  reference(exact, x, m);
  for (CpuTier tier : machine_tiers()) {
    SCOPED_TRACE(cpu_tier_name(tier));
    run_tier(tier);
    std::vector<Fixed8> v(FIXED8_BYTES / 4, -1);
    arctan_series(x, m, v.data());
    EXPECT_EQ(v[0], -1) << "word 0 written";
    EXPECT_EQ(v[FIXED8_WORDS + 1], -1) << "spare word written";
    EXPECT_EQ(v[FIXED8_WORDS + 2], -1) << "spare word written";
    std::string s;
    s.reserve(DIGITS + 1);
    char buf[16];
    for (int i = 1; i <= FIXED8_WORDS; i++) {
      ASSERT_TRUE(v[i] >= 0 && v[i] < 100000000) << "word " << i << " = " << v[i];
      snprintf(buf, sizeof buf, "%08d", v[i]);
      s += buf;
    }
    mpz_set_str(V, s.c_str(), 10);
    mpz_sub(V, V, exact);
    // The quotient has 262143 groups of four digits; the packing drops the
    // last one, which absorbs the rounding of the truncated products and of the
    // reciprocal (a few units of that group).  Scaled by x m <= 8240 < 10^4, such
    // an error moves the packed integer by a few units at most: 10 is the bound
    // series.h states.  (Seen for all three evaluations: distance 0.)
    const long d = mpz_get_si(V);
    RecordProperty(std::string("distance_") + cpu_tier_name(tier), std::to_string(d));
    EXPECT_TRUE(mpz_cmpabs_ui(V, 10) < 0) << "distance " << d;
  }
  run_tier(cpu_tier_best());
  mpz_clears(V, exact, nullptr);
}

INSTANTIATE_TEST_SUITE_P(ThreeEvaluations, ArctanSeries,
                         testing::Values(std::make_pair(10, 32), std::make_pair(239, 4), std::make_pair(515, 16)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& p) {
                           char name[32];
                           snprintf(name, sizeof name, "x%d_m%d", p.param.first, p.param.second);
                           return std::string(name);
                         });

}  // namespace
