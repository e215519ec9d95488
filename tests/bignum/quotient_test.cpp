// SPDX-License-Identifier: MIT
// trunc_quotient against GMP's floor(T 10000^e / D): random operands, heads
// next to one over a small integer, divisors next to powers of 10000, and
// quotients next to a value whose limbs end in zeros at every schedule count
// (where q0, the residual's sign and the final sum's carry turn over).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "tests/bignum/schedule_places.h"
#include "tests/support/oracle.h"
#include "tests/support/tiers.h"

namespace {

// The largest |error| seen, in units of q's last limb, and the cases run.
struct Seen {
  long lo = 0, hi = 0;
  int count = 0;
  std::string str() const {
    return std::to_string(count) + " quotients, error " + std::to_string(lo) + " .. " + std::to_string(hi) + " units";
  }
};

// Runs trunc_quotient on t (limbs tl, length word lt) and d (dl, ld), n limbs
// each, and checks the contract: guards and operands untouched, L_q = L_t -
// L_d or one more, limb 1 non-zero, limbs in range, and the n limbs within
// one of floor(T 10000^e / D), e = n + L_t - L_d - L_q.
testing::AssertionResult quotient_ok(const std::vector<int32_t>& tl, int32_t lt, const std::vector<int32_t>& dl,
                                     int32_t ld, int n, double* scratch, Seen* seen) {
  const std::vector<int16_t> t = trunc_record(tl, lt, n), d = trunc_record(dl, ld, n);
  std::vector<int16_t> q(n + 3, kPattern16), work(trunc_quotient_work(n) + 1, kPattern16);
  trunc_quotient(t.data(), d.data(), q.data(), work.data(), n, scratch);
  if (q[n + 2] != kPattern16) return testing::AssertionFailure() << "guard after q overwritten";
  if (work.back() != kPattern16) return testing::AssertionFailure() << "guard after the work area overwritten";
  if (t != trunc_record(tl, lt, n) || d != trunc_record(dl, ld, n))
    return testing::AssertionFailure() << "an operand changed";
  const int32_t lq = trunc_len_get(q.data());
  if (lq != lt - ld && lq != lt - ld + 1)
    return testing::AssertionFailure() << "length word " << lq << " for " << lt << " - " << ld;
  if (q[2] == 0) return testing::AssertionFailure() << "leading limb zero";
  for (int k = 1; k <= n; ++k)
    if (q[k + 1] < 0 || q[k + 1] > 9999) return testing::AssertionFailure() << "limb " << k << " is " << q[k + 1];
  Mpz T, D, Q, w;
  mpz_from_limbs16(T, t.data() + 2, n);
  mpz_from_limbs16(D, d.data() + 2, n);
  mpz_from_limbs16(Q, q.data() + 2, n);
  const int e = n + lt - ld - lq;
  mpz_ui_pow_ui(w, 10000, static_cast<unsigned long>(e));
  mpz_mul(w, w, T);
  mpz_fdiv_q(w, w, D);
  mpz_sub(w, Q, w);
  const long err = mpz_fits_slong_p(w) ? mpz_get_si(w) : 1L << 40;
  if (seen) {
    ++seen->count;
    seen->lo = std::min(seen->lo, err);
    seen->hi = std::max(seen->hi, err);
  }
  if (err >= -1 && err <= 1) return testing::AssertionSuccess();
  testing::AssertionResult r = testing::AssertionFailure();
  r << "n " << n << ": error " << err << " units; t =";
  for (int i = 0; i < std::min(n, 8); ++i) r << " " << tl[i];
  r << " ...; d =";
  for (int i = 0; i < std::min(n, 8); ++i) r << " " << dl[i];
  return r;
}

// n random limbs with the given leading limb (0: random).
std::vector<int32_t> random_lead(std::mt19937_64& rng, int n, int32_t lead) {
  std::vector<int32_t> v = make_limbs(rng, n, 10000, Shape::Random);
  if (lead > 0) v[0] = lead;
  return v;
}

// T of n limbs with T 10000^e / D next to Y (y's limbs, then zeros, read as n
// limbs), e = n or n - 1: T = floor(Y D / 10000^e) + off.  Empty if no e gives
// n limbs.
std::vector<int32_t> numerator_for(const std::vector<int32_t>& y, const std::vector<int32_t>& dl, int n, long off) {
  std::vector<int16_t> yy(n, 0), dd(n);
  for (size_t i = 0; i < y.size() && i < yy.size(); ++i) yy[i] = static_cast<int16_t>(y[i]);
  for (int i = 0; i < n; ++i) dd[i] = static_cast<int16_t>(dl[i]);
  Mpz Y, D, P, b;
  mpz_from_limbs16(Y, yy.data(), n);
  mpz_from_limbs16(D, dd.data(), n);
  mpz_mul(P, Y, D);
  for (int e : {n, n - 1}) {
    Mpz T;
    mpz_ui_pow_ui(b, 10000, static_cast<unsigned long>(e));
    mpz_fdiv_q(T, P, b);
    if (off >= 0) mpz_add_ui(T, T, static_cast<unsigned long>(off));
    else mpz_sub_ui(T, T, static_cast<unsigned long>(-off));
    if (mpz_sgn(T.z) <= 0) continue;
    std::vector<int32_t> t = mpz_digits(T, 10000);
    if (static_cast<int>(t.size()) == n) return t;
  }
  return {};
}

TEST(TruncQuotient, RandomOperandsWithinOneUnit) {
  on_every_tier([&] {
    // Random leading limbs, small ones, 1 and 9999 on either side; integers,
    // longer integers and numbers past the cap; n across the schedule's sizes.
    const uint64_t seed = 0x6b78501;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::vector<double>& scratch = dirty_scratch();
    Seen seen;
    for (int n : {16, 17, 19, 20, 35, 36, 67, 100, 131, 259, 1000, 4099, 4100, 20000}) {
      const int reps = n <= 131 ? 60 : n <= 4100 ? 8 : 2;
      for (int rep = 0; rep < reps; ++rep)
        for (int32_t lt : {0, 1, 9999, -1})
          for (int32_t ldd : {0, 1, 9999, -1}) {
            const int32_t a = lt < 0 ? 1 + static_cast<int32_t>(rng() % 199) : lt;
            const int32_t b = ldd < 0 ? 1 + static_cast<int32_t>(rng() % 199) : ldd;
            const int32_t Lt = rep % 3 == 0 ? n : rep % 3 == 1 ? n + 1000 : 300000;
            const int32_t Ld = rep % 2 == 0 ? n : 200000;
            ASSERT_TRUE(quotient_ok(random_lead(rng, n, a), Lt, random_lead(rng, n, b), Ld, n, scratch.data(), &seen))
                << "rep " << rep;
          }
    }
    RecordProperty("error_units", seen.str());
  });
}

TEST(TruncQuotient, EveryCountUpTo1100) {
  // Every n from 16 to 1100, each with its own half count h and product
  // lengths: random operands, and divisors of every shape.
  on_every_tier([&] {
    const uint64_t seed = 0x6b78505;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::vector<double>& scratch = dirty_scratch();
    Seen seen;
    for (int n = 16; n <= 1100; ++n)
      for (Shape sh : {Shape::Random, Shape::Nines, Shape::One, Shape::ZeroRuns, Shape::SmallLead})
        ASSERT_TRUE(quotient_ok(random_lead(rng, n, 0), n, make_limbs(rng, n, 10000, sh), n, n, scratch.data(), &seen))
            << "n " << n << " " << shape_name(sh);
    RecordProperty("error_units", seen.str());
  });
}

TEST(TruncQuotient, DivisorsNextToPowersOfTenThousand) {
  on_every_tier([&] {
    // d = 1, zeros, then v at place k, and 9999s then 9999 - v at place k,
    // with zero, 9999 and random tails and k around every schedule count;
    // t random, or equal to d (a quotient of exactly 1), or d's neighbours.
    const uint64_t seed = 0x6b78502;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::vector<double>& scratch = dirty_scratch();
    Seen seen;
    for (int n : {16, 20, 35, 40, 131}) {
      for (int k : schedule_places(n))
        for (int32_t v : {0, 1, 9999, -1})
          for (int tail : {0, 9999, -1}) {
            const int32_t val = v >= 0 ? v : 1 + static_cast<int32_t>(rng() % 9998);
            std::vector<int32_t> one(n), nines(n);
            for (int i = 0; i < n; ++i) {
              const int32_t tv = tail >= 0 ? tail : static_cast<int32_t>(rng() % 10000);
              one[i] = i == 0 ? 1 : i < k ? 0 : i == k ? val : tv;
              nines[i] = i < k ? 9999 : i == k ? 9999 - val : tv;
            }
            SCOPED_TRACE(testing::Message() << "n " << n << " place " << k << " value " << val << " tail " << tail);
            for (const std::vector<int32_t>* dl : {&one, &nines}) {
              ASSERT_TRUE(quotient_ok(random_lead(rng, n, 0), n, *dl, n, n, scratch.data(), &seen));
              ASSERT_TRUE(quotient_ok(*dl, n + 7, *dl, n, n, scratch.data(), &seen));
              for (long off : {-1L, 1L}) {
                const std::vector<int32_t> t = numerator_for({1}, *dl, n, off);
                if (!t.empty()) {
                  ASSERT_TRUE(quotient_ok(t, n, *dl, n, n, scratch.data(), &seen)) << "off " << off;
                }
              }
            }
          }
    }
    RecordProperty("error_units", seen.str());
  });
}

TEST(TruncQuotient, QuotientsNextToZerosAtEachScheduleCount) {
  on_every_tier([&] {
    // t / d within a few units of limb n of Y = (random prefix of m limbs, then
    // zeros) or of 1 0 0 ... and 9999 9999 ...: m around h (q0's limbs), the
    // counts of every step, and n.  q0 is then P 0 0 ... or (P-1) 9999 ...,
    // the residual changes sign with off, and the sum carries or borrows
    // through the zeros, to the top for Y a power of 10000.
    const uint64_t seed = 0x6b78503;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::vector<double>& scratch = dirty_scratch();
    Seen seen;
    for (int n : {16, 20, 35, 40, 131, 1027}) {
      int s[32];
      const int steps = trunc_reciprocal_schedule(n, s);
      const int h = trunc_quotient_half(n);
      std::vector<int> ms;
      for (int m = h - 4; m <= h + 2; ++m) ms.push_back(m);
      for (int j = 0; j <= steps; ++j) ms.push_back(s[j] - 2);
      ms.push_back(n - 1);
      for (int m : ms) {
        if (m < 1 || m >= n) continue;
        for (int rep = 0; rep < 3; ++rep) {
          std::vector<int32_t> y(m);
          for (int32_t& v : y) v = static_cast<int32_t>(rng() % 10000);
          y[0] = rep == 0 ? 1 + static_cast<int32_t>(rng() % 99) : 1 + static_cast<int32_t>(rng() % 9999);
          const std::vector<int32_t> ones = {1}, nines(n, 9999);
          const int32_t dlead = rep == 1 ? 1 + static_cast<int32_t>(rng() % 99) : 0;
          const std::vector<int32_t> dl = random_lead(rng, n, dlead);
          for (long off = -3; off <= 3; ++off)
            for (const std::vector<int32_t>* yy : {static_cast<const std::vector<int32_t>*>(&y), &ones, &nines}) {
              const std::vector<int32_t> t = numerator_for(*yy, dl, n, off);
              if (t.empty()) continue;
              ASSERT_TRUE(quotient_ok(t, n, dl, n, n, scratch.data(), &seen))
                  << "n " << n << " m " << m << " rep " << rep << " off " << off;
            }
        }
      }
    }
    RecordProperty("error_units", seen.str());
  });
}

TEST(TruncQuotient, FullPrecisionOnEveryTier) {
  // At TRUNC_CAP, as the series driver divides: random operands and a
  // divisor of all 9999s, on every tier.
  const uint64_t seed = 0x6b78504;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::vector<double>& scratch = dirty_scratch();
  on_every_tier([&] {
    std::mt19937_64 rng(seed);
    const int n = TRUNC_CAP;
    EXPECT_TRUE(quotient_ok(random_lead(rng, n, 0), 997000, random_lead(rng, n, 0), 997000, n, scratch.data(), nullptr));
    EXPECT_TRUE(quotient_ok(random_lead(rng, n, 0), 262200, std::vector<int32_t>(n, 9999), 300000, n, scratch.data(),
                            nullptr));
  });
}

}  // namespace
