// SPDX-License-Identifier: MIT
// Split stages against their butterfly formulas with exact factors, and the
// quarter rule that ties them to the transforms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fft/cpu_tier.h"
#include "fft/fft_internal.h"
#include "fft/cfft_seams.h"
#include "tests/fft/fft_reference.h"

namespace {

constexpr double kEps = DBL_EPSILON;
constexpr long double kPiL = 3.141592653589793238462643383279502884L;

struct Cx {
  long double r, i;
};
Cx add(Cx a, Cx b) { return {a.r + b.r, a.i + b.i}; }
Cx sub(Cx a, Cx b) { return {a.r - b.r, a.i - b.i}; }
Cx mul(Cx a, Cx b) { return {a.r * b.r - a.i * b.i, a.r * b.i + a.i * b.r}; }
Cx times_i(Cx a) { return {-a.i, a.r}; }
Cx unit(long double angle) { return {cosl(angle), sinl(angle)}; }

enum Kind { kPlain, kPlainConj, kShifted };

// The stage of kind `kind` on x (s doubles), from its formulas in long double.
std::vector<long double> stage_formula(Kind kind, const std::vector<double>& x) {
  const int s = static_cast<int>(x.size()), m = s / 2, q = m / 4;
  std::vector<long double> out(s);
  auto put = [&](int idx, Cx v) {
    out[2 * idx] = v.r;
    out[2 * idx + 1] = v.i;
  };
  const long double cs = kind == kPlainConj ? -1 : 1;
  for (int k = 0; k < q; ++k) {
    Cx z[4];
    for (int t = 0; t < 4; ++t) z[t] = {x[2 * (k + t * q)], cs * x[2 * (k + t * q) + 1]};
    if (kind != kShifted) {
      const Cx a0 = add(z[0], z[2]), a1 = sub(z[0], z[2]), a2 = add(z[1], z[3]), a3 = sub(z[1], z[3]);
      put(k, add(a0, a2));
      put(k + q, sub(a0, a2));
      put(k + 2 * q, mul(add(a1, times_i(a3)), unit(2 * kPiL * k / m)));
      put(k + 3 * q, mul(sub(a1, times_i(a3)), unit(6 * kPiL * k / m)));
    } else {
      const Cx b0 = add(z[0], times_i(z[2])), b1 = sub(z[0], times_i(z[2]));
      const Cx b2 = add(z[1], times_i(z[3])), b3 = sub(z[1], times_i(z[3]));
      const Cx u = unit(kPiL * k / m), v = unit(kPiL * k / m + kPiL / 4);
      const Cx u3 = unit(3 * kPiL * k / m), v3 = unit(3 * kPiL * k / m + 3 * kPiL / 4);
      put(k, add(mul(b0, u), mul(b2, v)));
      put(k + q, sub(mul(b0, u), mul(b2, v)));
      put(k + 2 * q, add(mul(b1, u3), mul(b3, v3)));
      put(k + 3 * q, sub(mul(b1, u3), mul(b3, v3)));
    }
  }
  return out;
}

// The recurrence stages of one tier: the portable ones (fft/stages.cpp) or a
// wide tier's (its walk's stages, fft/cfft_seams.h).
struct StageSet {
  const char* tier;
  void (*plain)(int, double*);
  void (*plain_conj)(int, double*);
  void (*shifted)(int, double*);
};

// Each tier the machine runs.
std::vector<StageSet> stage_sets() {
  std::vector<StageSet> sets = {{"portable", cfft_stage_plain, cfft_stage_plain_conj, cfft_stage_shifted}};
  if constexpr (cpu_tier_built(CPU_TIER_AVX2)) {
    if (cpu_tier_runs(CPU_TIER_AVX2))
      sets.push_back({"avx2", cfft_stage_plain_avx2, cfft_stage_plain_conj_avx2, cfft_stage_shifted_avx2});
  }
  if constexpr (cpu_tier_built(CPU_TIER_AVX512)) {
    if (cpu_tier_runs(CPU_TIER_AVX512))
      sets.push_back({"avx512", cfft_stage_plain_avx512, cfft_stage_plain_conj_avx512, cfft_stage_shifted_avx512});
  }
  return sets;
}

void apply(const StageSet& set, Kind kind, int s, double* a) {
  if (kind == kPlain) set.plain(s, a);
  if (kind == kPlainConj) set.plain_conj(s, a);
  if (kind == kShifted) set.shifted(s, a);
}

void apply(Kind kind, int s, double* a) { apply(stage_sets()[0], kind, s, a); }

const char* name(Kind kind) {
  return kind == kPlain ? "plain" : kind == kPlainConj ? "plain_conj" : "shifted";
}

TEST(Stages, MatchButterflyFormulas) {
  // s = 32 and 64 never restart; s = 2048 first restarts (index 64); 4096 is
  // the first size whose runs carry differences from a base; 2^16 and 2^19 run
  // many restarts, so a drifting recurrence or a wrong restart shows.  Every
  // tier: the wide ones advance two or four values a register, each lane its
  // own sequence, and end on a part register, so a wrong lane offset, step or
  // mirror order shows too.
  const uint64_t seed = 2001;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (const StageSet& set : stage_sets()) {
    double worst = 0;
    for (int s : {32, 64, 128, 256, 512, 1024, 2048, 4096, 1 << 13, 1 << 16, 1 << 19}) {
      for (Kind kind : {kPlain, kPlainConj, kShifted}) {
        SCOPED_TRACE(testing::Message() << set.tier << " " << name(kind) << " s " << s);
        const std::vector<double> x = ref_random(s, rng);
        const std::vector<long double> want = stage_formula(kind, x);
        Guarded g(x);
        apply(set, kind, s, g.data());
        ASSERT_TRUE(g.guards_intact());
        // Inputs are below 1 in magnitude, outputs below 4 sqrt 2; the factors
        // stay within about an ulp of the exact ones.  Seen: 5.4 eps (portable);
        // factors restarted by angle addition and the triple-angle formula and
        // carried as values over runs of 64 reached 14.7 eps.
        const double err = static_cast<double>(ref_max_err(g.data(), want));
        worst = std::max(worst, err / kEps);
        ASSERT_LE(err, 8 * kEps);
      }
    }
    RecordProperty(std::string("worst_stage_err_in_eps_") + set.tier, std::to_string(worst));
  }
}

TEST(Stages, QuarterRule) {
  // Stage, then the exact transforms the quarters owe (each in bit-reversed
  // order) = the block's transform in bit-reversed order.
  const uint64_t seed = 2002;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int s : {32, 64, 128, 256, 1024, 4096}) {
    for (Kind kind : {kPlain, kShifted}) {
      SCOPED_TRACE(testing::Message() << name(kind) << " s " << s);
      const int m = s / 2;
      const std::vector<double> x = ref_random(s, rng);
      const std::vector<long double> want = ref_bitrev_order(ref_cdft(x.data(), m, +1, kind == kShifted));
      std::vector<double> a = x;
      apply(kind, s, a.data());
      const int owed[2][4] = {{0, 1, 0, 0}, {0, 1, 0, 1}};  // shift owed by each quarter
      std::vector<long double> got;
      for (int qt = 0; qt < 4; ++qt) {
        const std::vector<long double> part =
            ref_bitrev_order(ref_cdft(a.data() + qt * s / 4, m / 4, +1, owed[kind == kShifted][qt]));
        got.insert(got.end(), part.begin(), part.end());
      }
      long double err = 0;
      for (int i = 0; i < s; ++i) err = std::max(err, fabsl(got[i] - want[i]));
      ASSERT_LE(err, 8 * kEps * ref_sum_abs(x.data(), s));
    }
  }
}

TEST(Stages, PlainConjIsPlainOfConjugate) {
  // The conjugation is folded into the first sums; negation is exact, so the
  // two agree to the last bit.
  const uint64_t seed = 2003;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int s : {32, 64, 256, 2048, 1 << 15}) {
    const std::vector<double> x = ref_random(s, rng);
    std::vector<double> a = x, b = x;
    for (int i = 1; i < s; i += 2) b[i] = -b[i];
    cfft_stage_plain_conj(s, a.data());
    cfft_stage_plain(s, b.data());
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), s * sizeof(double))) << "s " << s;
  }
}

// ---- Stages with literal factors: the leaves' quarter stages (64 and 128
// doubles) and the stage of the leaf blocks of 256 doubles ----

struct LeafPath {
  const char* name;
  int max_size;  // the largest literal stage of the tier
  void (*plain)(int, double*);
  void (*plain_conj)(int, double*);
  void (*shifted)(int, double*);
  void (*of(Kind kind) const)(int, double*) {
    return kind == kPlain ? plain : kind == kPlainConj ? plain_conj : shifted;
  }
};

std::vector<LeafPath> leaf_paths() {
  std::vector<LeafPath> paths = {
      {"portable", 128, cfft_leaf_stage_plain, cfft_leaf_stage_plain_conj, cfft_leaf_stage_shifted}};
  if constexpr (cpu_tier_built(CPU_TIER_AVX2)) {
    if (cpu_tier_runs(CPU_TIER_AVX2))
      paths.push_back({"avx2", 256, cfft_leaf_stage_plain_avx2, cfft_leaf_stage_plain_conj_avx2,
                       cfft_leaf_stage_shifted_avx2});
  }
  if constexpr (cpu_tier_built(CPU_TIER_AVX512)) {
    if (cpu_tier_runs(CPU_TIER_AVX512))
      paths.push_back({"avx512", 256, cfft_leaf_stage_plain_avx512, cfft_leaf_stage_plain_conj_avx512,
                       cfft_leaf_stage_shifted_avx512});
  }
  return paths;
}

constexpr int kLiteralSizes[] = {64, 128, 256};

// Random inputs and structured ones: all ones, a single 1 at each of the
// four quarters' first index, a single i at the last index, zeros.
std::vector<std::vector<double>> leaf_inputs(int s, std::mt19937_64& rng) {
  std::vector<std::vector<double>> in = {ref_random(s, rng), ref_random(s, rng), std::vector<double>(s, 1.0)};
  for (int qt = 0; qt < 4; ++qt) {
    in.emplace_back(s, 0.0);
    in.back()[qt * s / 4] = 1;
  }
  in.emplace_back(s, 0.0);
  in.back()[s - 1] = 1;
  in.emplace_back(s, 0.0);
  return in;
}

TEST(Stages, LeafStagesMatchButterflyFormulasAndQuarterRule) {
  // Every factor is the double nearest its value (no recurrence), so each
  // output is a few roundings from the formula with exact factors.  The
  // quarter rule then ties the result to the long-double DFT of the block.
  const uint64_t seed = 2004;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  double worst = 0;
  for (const LeafPath& path : leaf_paths()) {
    for (int s : kLiteralSizes) {
      if (s > path.max_size) continue;
      for (Kind kind : {kPlain, kPlainConj, kShifted}) {
        const std::vector<std::vector<double>> inputs = leaf_inputs(s, rng);
        for (size_t n = 0; n < inputs.size(); ++n) {
          SCOPED_TRACE(testing::Message() << path.name << " " << name(kind) << " s " << s << " input " << n);
          const std::vector<double>& x = inputs[n];
          const std::vector<long double> want = stage_formula(kind, x);
          Guarded g(x);
          path.of(kind)(s, g.data());
          ASSERT_TRUE(g.guards_intact());
          const double scale = std::max(1.0, ref_sum_abs(x.data(), s) / s);
          const double err = static_cast<double>(ref_max_err(g.data(), want));
          worst = std::max(worst, err / (kEps * scale));
          ASSERT_LE(err, 6 * kEps * scale);

          // The conjugating stage is the plain one of the conjugated block.
          std::vector<double> xc = x;
          if (kind == kPlainConj)
            for (int i = 1; i < s; i += 2) xc[i] = -xc[i];
          const int m = s / 2;
          const std::vector<long double> dft = ref_bitrev_order(ref_cdft(xc.data(), m, +1, kind == kShifted));
          const int owed[2][4] = {{0, 1, 0, 0}, {0, 1, 0, 1}};
          std::vector<long double> got;
          for (int qt = 0; qt < 4; ++qt) {
            const std::vector<long double> part =
                ref_bitrev_order(ref_cdft(g.data() + qt * s / 4, m / 4, +1, owed[kind == kShifted][qt]));
            got.insert(got.end(), part.begin(), part.end());
          }
          long double qerr = 0;
          for (int i = 0; i < s; ++i) qerr = std::max(qerr, fabsl(got[i] - dft[i]));
          ASSERT_LE(qerr, 8 * kEps * std::max(1.0, ref_sum_abs(x.data(), s)));
        }
      }
    }
  }
  RecordProperty("worst_leaf_stage_err_in_eps", std::to_string(worst));
}

TEST(Stages, LeafStagesAgreeWithRecurrenceStages) {
  // The same butterflies with recurrence factors: equal to rounding, far
  // closer than a wrong factor, index or sign would leave them.
  const uint64_t seed = 2005;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (const LeafPath& path : leaf_paths()) {
    for (int s : kLiteralSizes) {
      if (s > path.max_size) continue;
      for (Kind kind : {kPlain, kPlainConj, kShifted}) {
        SCOPED_TRACE(testing::Message() << path.name << " " << name(kind) << " s " << s);
        const std::vector<double> x = ref_random(s, rng);
        std::vector<double> a = x, b = x;
        path.of(kind)(s, a.data());
        apply(kind, s, b.data());
        double d = 0;
        for (int i = 0; i < s; ++i) d = std::max(d, std::fabs(a[i] - b[i]));
        ASSERT_LE(d, 8 * kEps);
      }
    }
  }
}

}  // namespace
