// SPDX-License-Identifier: MIT
// Merge levels of both stages against the merge identity computed with GMP,
// and small whole trees whose root gives atan(1/x).
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "series/series_internal.h"
#include "tests/support/oracle.h"
#include "tests/support/tiers.h"

namespace {

struct Node {
  mpz_t T, B;
  Node() { mpz_inits(T, B, nullptr); }
  ~Node() { mpz_clears(T, B, nullptr); }
  Node(const Node&) = delete;
};

// Expected next level: (R T_L B_R + T_R B_L, B_L B_R), a trailing node (R T, B).
void merge_reference(const mpz_t R, const std::vector<Node>& in, std::vector<Node>& out) {
  out = std::vector<Node>((in.size() + 1) / 2);
  for (size_t i = 0; i < in.size() / 2; i++) {
    const Node &l = in[2 * i], &r = in[2 * i + 1];
    mpz_mul(out[i].T, R, l.T);
    mpz_mul(out[i].T, out[i].T, r.B);
    mpz_addmul(out[i].T, r.T, l.B);
    mpz_mul(out[i].B, l.B, r.B);
  }
  if (in.size() & 1) {
    mpz_mul(out.back().T, R, in.back().T);
    mpz_set(out.back().B, in.back().B);
  }
}

// Random nodes whose numerators shorten by two limbs from node to node and
// whose denominators never shorten, so that the left term R T_L B_R of every
// merge is the longer one, as in the series (a_j / b_j falls with j).
void random_nodes(std::vector<Node>& v, int count, int max_limbs, std::mt19937& rng) {
  v = std::vector<Node>(count);
  std::vector<int> nb(count);
  for (int& n : nb) n = 1 + rng() % max_limbs;
  std::sort(nb.begin(), nb.end());
  for (int i = 0; i < count; i++) {
    mpz_random_exact(v[i].T, max_limbs + 2 * (count - i), (i % 4 == 1) ? 1 : (i % 4 == 3) ? 3 : 0, rng);
    mpz_random_exact(v[i].B, nb[i], (i % 4 == 2) ? 1 : 0, rng);
  }
}

std::vector<ExactNum> exact_list(const std::vector<Node>& v) {
  std::vector<ExactNum> out;
  for (const Node& n : v) {
    std::vector<ExactNum> rec(mpz_sizeinbase(n.T, 10) / 5 + mpz_sizeinbase(n.B, 10) / 5 + 6);
    ExactNum* e = exact_from_mpz(rec.data(), n.T);
    e = exact_from_mpz(e, n.B);
    out.insert(out.end(), rec.data(), e);
  }
  return out;
}

// Checks the list at p against the nodes.  (What follows the list is not
// checked: the tail of a pair's temporary may remain there.)
void expect_exact_list(const ExactNum* p, const std::vector<Node>& want) {
  mpz_t z;
  mpz_init(z);
  for (size_t i = 0; i < want.size(); i++) {
    mpz_from_exact(z, p);
    EXPECT_EQ(mpz_cmp(z, want[i].T), 0) << "numerator of node " << i;
    EXPECT_NE(p[1], 0) << "leading limb of numerator " << i;
    p += p[0] + 1;
    mpz_from_exact(z, p);
    EXPECT_EQ(mpz_cmp(z, want[i].B), 0) << "denominator of node " << i;
    EXPECT_NE(p[1], 0) << "leading limb of denominator " << i;
    p += p[0] + 1;
  }
  mpz_clear(z);
}

// The driver's layout in small: output from the front of an area, the input
// list moved to its end.
struct ExactArea {
  std::vector<ExactNum> area;
  ExactNum* in;
  ExactArea(const std::vector<ExactNum>& list, size_t room) : area(list.size() + room, -7) {
    in = area.data() + room;
    std::copy(list.begin(), list.end(), in);
  }
};

TEST(ExactLevelMerge, OddAndEvenCountsAgainstGmp) {
  const unsigned seed = 239239;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  mpz_t R;
  mpz_init(R);
  // Sizes from schoolbook products to transforms and blocked transforms.
  for (int count : {1, 2, 3, 7, 8}) {
    for (int max_limbs : {3, 60, 400}) {
      SCOPED_TRACE(testing::Message() << "count " << count << " limbs " << max_limbs);
      std::vector<Node> in, want;
      random_nodes(in, count, max_limbs, rng);
      mpz_random_exact(R, 2 + rng() % max_limbs, 0, rng);
      merge_reference(R, in, want);
      std::vector<ExactNum> Rrec(mpz_sizeinbase(R, 10) / 5 + 2);
      exact_from_mpz(Rrec.data(), R);
      std::vector<ExactNum> list = exact_list(in);
      ExactArea a(list, list.size() * 2 + Rrec.size() * count + 64);
      std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
      const ExactNum* end = exact_level_merge(a.area.data(), Rrec.data(), a.in, count, scratch.data());
      expect_exact_list(a.area.data(), want);
      EXPECT_EQ(end - a.area.data(), exact_list_size(a.area.data(), 2 * (int)want.size(), TRUNC_CAP))
          << "returned end of the list";
    }
  }
  mpz_clear(R);
}

TEST(ExactLevelMergePow10, EvenCountsAgainstGmp) {
  const unsigned seed = 1010;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  mpz_t R;
  mpz_init(R);
  for (int e : {4, 8, 16, 32, 64, 1024, 2048}) {
    for (int count : {2, 4, 8}) {
      SCOPED_TRACE(testing::Message() << "10^" << e << " count " << count);
      std::vector<Node> in, want;
      random_nodes(in, count, 80, rng);
      mpz_ui_pow_ui(R, 10, e);
      merge_reference(R, in, want);
      std::vector<ExactNum> Rrec(e / 5 + 2, 0);
      Rrec[0] = e / 5 + 1;
      Rrec[1] = ipow(10, e % 5);
      std::vector<ExactNum> list = exact_list(in);
      ExactArea a(list, list.size() * 2 + Rrec.size() * count + 64);
      std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
      const ExactNum* end = exact_level_merge_pow10(a.area.data(), Rrec.data(), a.in, count, scratch.data());
      expect_exact_list(a.area.data(), want);
      EXPECT_EQ(end - a.area.data(), exact_list_size(a.area.data(), 2 * (int)want.size(), TRUNC_CAP))
          << "returned end of the list";
    }
  }
  mpz_clear(R);
}

// One pair of the given lengths (limbs of T_L, B_L, T_R, B_R), R of 3 limbs,
// merged on every tier against GMP.  T_L is long enough for R T_L B_R >= T_R B_L.
// `shared` says whether the pair's two products of B_L transform it by itself
// at one length, so that its spectrum serves both; the table covers both ways.
// Then all the pairs as one level, in table order: a spectrum one pair leaves
// in the scratch meets the next pair's products, at its length (rows 1-4, 8-9
// and 11-12 share N = 256) and at others.
TEST(ExactLevelMerge, PairsWithAndWithoutASharedSpectrum) {
  const struct {
    int tl, bl, tr, br;
    bool shared;
  } table[] = {
      {400, 100, 120, 110, true},   // one transform each at N = 256
      {400, 100, 300, 127, true},   // T_R in blocks of 127, then one transform
      {400, 75, 125, 200, true},    // one transform, then B_R in blocks
      {400, 100, 381, 128, true},   // blocks both times
      {400, 150, 200, 60, false},   // B_L in blocks against B_R at N = 128
      {400, 300, 100, 300, false},  // B_L in blocks against T_R
      {400, 100, 120, 40, false},   // B_L B_R by the schoolbook
      {400, 100, 127, 128, true},   {400, 127, 255, 128, true}, {400, 128, 129, 100, false},
      {400, 120, 100, 110, true},   // B_L the longer factor of T_R B_L, in one transform
      {400, 100, 100, 100, true},   // equal lengths (exact_mul's operand area takes T_R)
  };
  constexpr int kPairs = sizeof table / sizeof table[0];
  const unsigned seed = 4242;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  Mpz R;
  for (const auto& e : table) {
    const int N = exact_mul_plan(e.tr, e.bl).kept_N;
    ASSERT_EQ(N != 0 && exact_mul_plan(e.br, e.bl).kept_N == N, e.shared)
        << "T_L " << e.tl << " B_L " << e.bl << " T_R " << e.tr << " B_R " << e.br;
  }
  for (int kind : {0, 1, 3}) {
    std::vector<Node> level(2 * kPairs), want_level;
    for (int i = 0; i < kPairs; i++) {
      const auto& e = table[i];
      mpz_random_exact(level[2 * i].T, e.tl + e.tr, kind, rng);
      mpz_random_exact(level[2 * i].B, e.bl, kind, rng);
      mpz_random_exact(level[2 * i + 1].T, e.tr, 0, rng);
      mpz_random_exact(level[2 * i + 1].B, e.br, kind == 1 ? 1 : 0, rng);
    }
    mpz_random_exact(R, 3, 0, rng);
    std::vector<ExactNum> Rrec(5);
    exact_from_mpz(Rrec.data(), R);
    merge_reference(R, level, want_level);
    const std::vector<ExactNum> whole = exact_list(level);
    for (CpuTier tier : machine_tiers()) {
      SCOPED_TRACE(testing::Message() << cpu_tier_name(tier) << " kind " << kind);
      run_tier(tier);
      for (int i = 0; i < kPairs; i++) {
        const auto& e = table[i];
        SCOPED_TRACE(testing::Message() << "T_L " << e.tl << " B_L " << e.bl << " T_R " << e.tr << " B_R " << e.br);
        std::vector<Node> in(2), want;
        for (int j = 0; j < 2; j++) {
          mpz_set(in[j].T, level[2 * i + j].T);
          mpz_set(in[j].B, level[2 * i + j].B);
        }
        merge_reference(R, in, want);
        ExactArea a(exact_list(in), exact_list(in).size() * 2 + 64);
        exact_level_merge(a.area.data(), Rrec.data(), a.in, 2, scratch.data());
        expect_exact_list(a.area.data(), want);
      }
      SCOPED_TRACE("all pairs as one level");
      ExactArea a(whole, whole.size() * 2 + 64);
      exact_level_merge(a.area.data(), Rrec.data(), a.in, 2 * kPairs, scratch.data());
      expect_exact_list(a.area.data(), want_level);
    }
    run_tier(cpu_tier_best());
  }
}

// Levels whose pairs form R B_R with R transformed by itself (at N = 256 for
// R of 70 or 100 limbs, 1024 for 300) or in blocks against B_R, so that R's
// spectra, kept from the first such pair, serve the later ones at the same
// length and are formed anew at another; between them pairs where the
// schoolbook forms R B_R, and a trailing node (R T, B).  Where B_R is
// transformed by itself in R B_R and B_L B_R at one length, its spectrum
// from the first serves the second, against B_L's kept one, B_L in one
// transform or B_L in blocks.  Every tier, against GMP.
TEST(ExactLevelMerge, PairsSharingRsAndBRsSpectra) {
  struct Pair {
    int tl, bl, tr, br;
  };
  const struct {
    int r;
    std::vector<Pair> pairs;
    bool trailing;
  } levels[] = {
      // B_R 110: one transform each, B_R's spectrum then against B_L's (T_R
      // 120) or B_L in one transform (T_R 60: T_R B_L at N = 128); 300 and
      // 200: B_R in blocks against R; 60: R (the longer) in two blocks at
      // N = 128, B_R's spectrum then against B_L in blocks; 40: the schoolbook.
      {100, {{400, 100, 120, 110}, {400, 100, 120, 300}, {400, 90, 100, 60}, {400, 100, 120, 110},
             {300, 50, 60, 40}, {400, 120, 100, 200}, {400, 100, 60, 110}},
       true},
      // R the longer factor, in one transform (B_R 64 and 100 at N = 256), and in blocks (60).
      {70, {{400, 100, 120, 64}, {400, 100, 120, 100}, {400, 70, 80, 60}, {400, 100, 90, 100}}, false},
      {300, {{900, 400, 350, 400}, {900, 200, 300, 200}, {900, 280, 300, 280}, {900, 600, 300, 700}}, true},
      // R of 140 limbs in two blocks against B_R of 100 ... 127 at N = 256, by
      // itself at 512 against B_R of 128 and 140, then in blocks again.
      {140, {{500, 100, 120, 100}, {500, 100, 120, 110}, {500, 100, 120, 127}, {500, 100, 120, 128},
             {500, 100, 120, 140}, {500, 100, 120, 120}, {500, 90, 120, 30}},
       true},
  };
  const unsigned seed = 4244;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  Mpz R;
  for (const auto& lv : levels) {
    for (int kind : {0, 1, 3}) {
      SCOPED_TRACE(testing::Message() << "R " << lv.r << " limbs, kind " << kind);
      const int count = 2 * (int)lv.pairs.size() + (lv.trailing ? 1 : 0);
      std::vector<Node> in(count), want;
      for (size_t i = 0; i < lv.pairs.size(); i++) {
        const Pair& e = lv.pairs[i];
        mpz_random_exact(in[2 * i].T, e.tl + e.tr, kind, rng);
        mpz_random_exact(in[2 * i].B, e.bl, kind, rng);
        mpz_random_exact(in[2 * i + 1].T, e.tr, 0, rng);
        mpz_random_exact(in[2 * i + 1].B, e.br, kind == 1 ? 1 : 0, rng);
      }
      if (lv.trailing) {
        mpz_random_exact(in.back().T, 500, kind, rng);
        mpz_random_exact(in.back().B, 200, 0, rng);
      }
      mpz_random_exact(R, lv.r, kind == 3 ? 3 : 0, rng);
      merge_reference(R, in, want);
      std::vector<ExactNum> Rrec(lv.r + 2);
      exact_from_mpz(Rrec.data(), R);
      const std::vector<ExactNum> list = exact_list(in);
      on_every_tier([&] {
        ExactArea a(list, list.size() * 2 + (lv.r + 1) * count + 64);
        exact_level_merge(a.area.data(), Rrec.data(), a.in, count, scratch.data());
        expect_exact_list(a.area.data(), want);
      });
    }
  }
}

// A product that reaches the top of the scratch drops R's kept spectra, and
// B_R's is not kept where a product would reach it: R of 200000 limbs kept as
// 1575 block spectra at N = 256 (415800 doubles at the top), T_R B_L (150000
// x 100000 limbs, in blocks at N = 2^18 with its accumulator, 699305 doubles)
// between two pairs that multiply by R's spectra, B_R by itself at 256 in
// both products.  Every record stays within TRUNC_CAP limbs.
TEST(ExactLevelMerge, AProductReachingTheTopDropsRsSpectrum) {
  const unsigned seed = 4245;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  std::vector<Node> in(4), want;
  mpz_random_exact(in[0].T, 55000, 0, rng);
  mpz_random_exact(in[0].B, 100000, 0, rng);
  mpz_random_exact(in[1].T, 150000, 0, rng);
  mpz_random_exact(in[1].B, 110, 0, rng);
  mpz_random_exact(in[2].T, 500, 0, rng);
  mpz_random_exact(in[2].B, 100, 0, rng);
  mpz_random_exact(in[3].T, 120, 0, rng);
  mpz_random_exact(in[3].B, 110, 0, rng);
  Mpz R;
  mpz_random_exact(R, 200000, 0, rng);
  merge_reference(R, in, want);
  std::vector<ExactNum> Rrec(200002);
  exact_from_mpz(Rrec.data(), R);
  const std::vector<ExactNum> list = exact_list(in);
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  on_every_tier([&] {
    ExactArea a(list, list.size() * 2 + 64);
    exact_level_merge(a.area.data(), Rrec.data(), a.in, 4, scratch.data());
    expect_exact_list(a.area.data(), want);
  });
}

// A merged record longer than TRUNC_CAP limbs ends the run with error01: the
// trailing node's R T, and a pair's numerator R T_L B_R, with R of 131072
// limbs led by 99999 and T, T_L = 99999 100000^131071 (the product of one
// limb by R), 262144 and 262145 limbs.
TEST(ExactLevelMergeDeathTest, ARecordPastTheCapIsError01) {
  std::mt19937 rng(2625);
  Mpz R;
  mpz_random_exact(R, 131072, 0, rng);
  std::vector<ExactNum> Rrec(131074);
  exact_from_mpz(Rrec.data(), R);
  Rrec[1] = 99999;
  std::vector<Node> one(1), two(2);
  mpz_ui_pow_ui(one[0].T, 100000, 131071);
  mpz_mul_ui(one[0].T, one[0].T, 99999);
  mpz_set_ui(one[0].B, 3);
  mpz_set(two[0].T, one[0].T);
  mpz_set_ui(two[0].B, 7);
  mpz_set_ui(two[1].T, 5);
  mpz_set_ui(two[1].B, 11);
  static std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  for (const std::vector<Node>* nodes : {&one, &two}) {
    const std::vector<ExactNum> list = exact_list(*nodes);
    ExactArea a(list, 600000);
    EXPECT_EXIT(
        {
          std::fflush(stdout);
          dup2(2, 1);
          exact_level_merge(a.area.data(), Rrec.data(), a.in, (int)nodes->size(), scratch.data());
        },
        testing::ExitedWithCode(1), "^error01\n$");
  }
}

// The addition carries out of the top: the denominator starts one word
// further on than the numerator's length before the addition.  (The word after
// the list is not checked: a product may use its room of la + lb + 1 words.)
TEST(ExactLevelMerge, CarryOutOfTheTopKeepsTheListWellFormed) {
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  {
    // (99999, 1) and (1, 1), R = 1: T = 99999 + 1 = (1, 0).
    std::vector<ExactNum> R = {1, 1};
    ExactArea a({1, 99999, 1, 1, 1, 1, 1, 1}, 16);
    exact_level_merge(a.area.data(), R.data(), a.in, 2, scratch.data());
    EXPECT_EQ(std::vector<ExactNum>(a.area.begin(), a.area.begin() + 5), (std::vector<ExactNum>{2, 1, 0, 1, 1}));
  }
  {
    // R = 10: (9999, 1), (10, 1): T = 99990 + 10 = (1, 0).
    std::vector<ExactNum> R = {1, 10};
    ExactArea a({1, 9999, 1, 1, 1, 10, 1, 1}, 16);
    exact_level_merge_pow10(a.area.data(), R.data(), a.in, 2, scratch.data());
    EXPECT_EQ(std::vector<ExactNum>(a.area.begin(), a.area.begin() + 5), (std::vector<ExactNum>{2, 1, 0, 1, 1}));
  }
}

// ---- truncated stage ----

// TruncNum records of the nodes' integers, each cut to its leading cap limbs.
std::vector<TruncNum> trunc_list(const std::vector<Node>& v, int cap) {
  std::vector<TruncNum> out;
  for (const Node& n : v) {
    for (const mpz_t* z : {&n.T, &n.B}) {
      std::vector<int32_t> d = mpz_digits(*z, 10000);
      std::vector<TruncNum> rec(2 + std::min<size_t>(d.size(), cap));
      trunc_len_set(rec.data(), (int32_t)d.size());
      for (size_t i = 2; i < rec.size(); i++) rec[i] = (TruncNum)d[i - 2];
      out.insert(out.end(), rec.begin(), rec.end());
    }
  }
  return out;
}

// Checks the list at p: every length word is the exact magnitude of the
// reference and the stored limbs are within `slack` units of the last stored
// limb of the reference's leading limbs (0 when nothing was cut).
void expect_trunc_list(const TruncNum* p, const std::vector<Node>& want, int cap, long slack) {
  mpz_t z, lead, pw;
  mpz_inits(z, lead, pw, nullptr);
  for (size_t i = 0; i < 2 * want.size(); i++) {
    const mpz_t& w = (i & 1) ? want[i / 2].B : want[i / 2].T;
    const int32_t L = (int32_t)mpz_digits(w, 10000).size();
    ASSERT_EQ(trunc_len_get(p), L) << "record " << i;
    const int s = L < cap ? L : cap;
    mpz_ui_pow_ui(pw, 10000, L - s);
    mpz_tdiv_q(lead, w, pw);
    mpz_from_trunc_limbs(z, p, s);
    mpz_sub(z, z, lead);
    EXPECT_LE(mpz_cmpabs_ui(z, slack), 0) << "record " << i;
    EXPECT_NE(p[2], 0) << "leading limb of record " << i;
    p += s + 2;
  }
  mpz_clears(z, lead, pw, nullptr);
}

TEST(TruncLevelMerge, BelowTheCapIsExact) {
  const unsigned seed = 5151;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  mpz_t R;
  mpz_init(R);
  for (int count : {1, 2, 3, 4, 5}) {
    for (int max_limbs : {4, 50, 300}) {
      SCOPED_TRACE(testing::Message() << "count " << count << " limbs " << max_limbs);
      std::vector<Node> in, want;
      random_nodes(in, count, max_limbs, rng);
      mpz_random_exact(R, 2 + rng() % max_limbs, 0, rng);
      merge_reference(R, in, want);
      std::vector<TruncNum> Rrec(mpz_sizeinbase(R, 10) / 4 + 4);
      trunc_from_mpz(Rrec.data(), R);
      std::vector<TruncNum> list = trunc_list(in, TRUNC_CAP);
      std::vector<TruncNum> area(list.size() * 2 + Rrec.size() * count + 64, -7);
      TruncNum* inp = area.data() + area.size() - list.size();
      std::copy(list.begin(), list.end(), inp);
      std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
      std::vector<TruncNum> park(2 * TRUNC_CAP + 4, -7);
      trunc_level_merge(area.data(), Rrec.data(), inp, count, TRUNC_CAP, scratch.data(), park.data());
      expect_trunc_list(area.data(), want, TRUNC_CAP, 0);
    }
  }
  mpz_clear(R);
}

// A small cap: records whose length word exceeds it are stepped over by the
// cap plus two units, and hold the leading limbs of the true values.
TEST(TruncLevelMerge, AboveASmallCapKeepsLeadingLimbsAndMagnitudes) {
  const unsigned seed = 777;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  const int cap = 40;
  mpz_t R;
  mpz_init(R);
  for (int count : {2, 3, 4, 5}) {
    for (bool pow10 : {false, true}) {
      if (pow10 && (count & 1)) continue;
      SCOPED_TRACE(testing::Message() << "count " << count << (pow10 ? " pow10" : ""));
      std::vector<Node> in, want;
      random_nodes(in, count, 60, rng);
      if (pow10)
        mpz_ui_pow_ui(R, 10000, 70);
      else
        mpz_random_exact(R, 70, 0, rng);
      merge_reference(R, in, want);
      std::vector<TruncNum> Rrec;
      {
        std::vector<int32_t> d = mpz_digits(R, 10000);
        Rrec.assign(2 + std::min<size_t>(d.size(), cap), 0);
        trunc_len_set(Rrec.data(), (int32_t)d.size());
        for (size_t i = 2; i < Rrec.size(); i++) Rrec[i] = (TruncNum)d[i - 2];
      }
      std::vector<TruncNum> list = trunc_list(in, cap);
      std::vector<TruncNum> area(list.size() * 3 + 64, -7);
      TruncNum* inp = area.data() + area.size() - list.size();
      std::copy(list.begin(), list.end(), inp);
      std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
      std::vector<TruncNum> park(2 * cap + 4, -7);
      if (pow10)
        trunc_level_merge_pow10(area.data(), Rrec.data(), inp, count, cap, scratch.data(), park.data());
      else
        trunc_level_merge(area.data(), Rrec.data(), inp, count, cap, scratch.data(), park.data());
      // Every factor is cut to cap limbs and every product to cap limbs: each
      // value is off by a relative 10^-4 (cap-1) or so, depending on the
      // leading limbs, a bounded number of units of the last limb.  A record
      // walked by its length word instead of its stored size would be far off.
      expect_trunc_list(area.data(), want, cap, 100000);
    }
  }
  mpz_clear(R);
}

// A random integer of n base-10000 limbs, the leading one non-zero.
void mpz_random_trunc(mpz_t z, int n, std::mt19937_64& rng, Shape sh) {
  const std::vector<int32_t> v = make_limbs(rng, n, 10000, sh);
  const std::vector<int16_t> w(v.begin(), v.end());
  mpz_from_limbs16(z, w.data(), n);
}

// As the exact stage's pair test, in base 10000 below the cap (exact) and
// above a cap of 600 limbs (leading limbs within a few units); then the pairs
// of each cap as one level, in table order (rows 1-3 and the last two share N = 256).
TEST(TruncLevelMerge, PairsWithAndWithoutASharedSpectrum) {
  struct Row {
    int tl, bl, tr, br, cap;
    bool shared;
  };
  const Row table[] = {
      {400, 100, 120, 110, TRUNC_CAP, true},  {400, 100, 300, 127, TRUNC_CAP, true},
      {400, 70, 100, 200, TRUNC_CAP, true},   {400, 100, 200, 60, TRUNC_CAP, false},
      {400, 300, 100, 300, TRUNC_CAP, false}, {1500, 700, 900, 800, 600, true},
      {1500, 400, 900, 200, 600, false},      {400, 120, 100, 110, TRUNC_CAP, true},
      {400, 100, 100, 100, TRUNC_CAP, true},
  };
  const uint64_t seed = 0x4243;
  SCOPED_TRACE(seed);
  std::mt19937_64 rng(seed);
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  Mpz R;
  for (const Row& e : table) {
    const int N = trunc_mul_plan(e.tr, e.bl, e.tr + e.bl, e.cap).kept_N;
    ASSERT_EQ(N != 0 && trunc_mul_plan(e.br, e.bl, e.br + e.bl, e.cap).kept_N == N, e.shared)
        << "T_L " << e.tl << " B_L " << e.bl << " T_R " << e.tr << " B_R " << e.br << " cap " << e.cap;
  }
  // The level merge of the given nodes at one cap, on every tier, against GMP.
  auto merge_and_check = [&](const std::vector<Node>& in, const std::vector<TruncNum>& Rrec, int cap) {
    std::vector<Node> want;
    merge_reference(R, in, want);
    const std::vector<TruncNum> list = trunc_list(in, cap);
    on_every_tier([&] {
      std::vector<TruncNum> area(list.size() * 3 + 64, -7);
      TruncNum* inp = area.data() + area.size() - list.size();
      std::copy(list.begin(), list.end(), inp);
      std::vector<TruncNum> park(2 * cap + 4, -7);
      trunc_level_merge(area.data(), Rrec.data(), inp, (int)in.size(), cap, scratch.data(), park.data());
      // Below the cap every product is exact; above it each value keeps
      // its leading limbs to a few units of the last (as the small-cap test).
      expect_trunc_list(area.data(), want, cap, cap == TRUNC_CAP ? 0 : 100000);
    });
  };
  for (Shape sh : {Shape::Random, Shape::Nines, Shape::SmallLead}) {
    SCOPED_TRACE(shape_name(sh));
    mpz_random_trunc(R, 3, rng, Shape::Random);
    std::vector<TruncNum> Rrec(8);
    trunc_from_mpz(Rrec.data(), R);
    for (int cap : {TRUNC_CAP, 600}) {
      size_t pairs = 0;
      for (const Row& e : table) pairs += e.cap == cap;
      std::vector<Node> level(2 * pairs);
      size_t next = 0;
      for (const Row& e : table) {
        if (e.cap != cap) continue;
        SCOPED_TRACE(testing::Message() << "T_L " << e.tl << " B_L " << e.bl << " T_R " << e.tr << " B_R " << e.br
                                        << " cap " << e.cap);
        std::vector<Node> in(2);
        mpz_random_trunc(in[0].T, e.tl + e.tr, rng, Shape::Random);
        mpz_random_trunc(in[0].B, e.bl, rng, sh);
        mpz_random_trunc(in[1].T, e.tr, rng, Shape::Random);
        mpz_random_trunc(in[1].B, e.br, rng, sh);
        merge_and_check(in, Rrec, cap);
        for (const Node& n : in) {
          mpz_set(level[next].T, n.T);
          mpz_set(level[next++].B, n.B);
        }
      }
      SCOPED_TRACE(testing::Message() << "all pairs of cap " << cap << " as one level");
      merge_and_check(level, Rrec, cap);
    }
  }
}

// ---- small trees: the root gives atan(1/x) ----

// x T / (B R) as a double, with R the power record squared once more.
double root_value(int x, const mpz_t T, const mpz_t B, const mpz_t R) {
  mpq_t q;
  mpq_init(q);
  mpz_mul(mpq_denref(q), B, R);
  mpz_mul_ui(mpq_numref(q), T, x);
  mpq_canonicalize(q);
  const double v = mpq_get_d(q);
  mpq_clear(q);
  return v;
}

TEST(SmallTree, ExactStageRootGivesTheArctangent) {
  const struct {
    int x, leaves, levels;
  } cases[] = {{239, 7, 3}, {515, 3, 2}, {10, 8, 3}, {10, 16, 4}, {239, 16, 4}};
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " leaves " << c.leaves);
    std::vector<ExactNum> area(1 << 14, -7);
    ExactNum* R = area.data();
    gen_leaf_terms(R, c.x, c.leaves);
    int k = c.leaves;
    for (int level = 0; level < c.levels; level++) {
      const int32_t size = exact_list_size(R + R[0] + 1, 2 * k, TRUNC_CAP);
      ExactNum* in = area.data() + area.size() - size;
      std::memmove(in, R + R[0] + 1, size * sizeof(ExactNum));
      if (c.x == 10) {
        exact_pow10_double(R);
        exact_level_merge_pow10(R + R[0] + 1, R, in, k, scratch.data());
      } else {
        exact_square(R, R, R[0], 2 * R[0], scratch.data());
        exact_level_merge(R + R[0] + 1, R, in, k, scratch.data());
      }
      k = (k + 1) / 2;
    }
    ASSERT_EQ(k, 1);
    mpz_t T, B, Rz;
    mpz_inits(T, B, Rz, nullptr);
    mpz_from_exact(T, R + R[0] + 1);
    mpz_from_exact(B, R + R[0] + 1 + R[R[0] + 1] + 1);
    mpz_from_exact(Rz, R);
    mpz_mul(Rz, Rz, Rz);
    // The tail beyond 2 * leaves series terms is far below double precision;
    // mpq_get_d truncates: two units in the last place.
    EXPECT_NEAR(root_value(c.x, T, B, Rz), std::atan(1.0 / c.x), 4e-16 * std::atan(1.0 / c.x));
    mpz_clears(T, B, Rz, nullptr);
  }
}

// x = 515 with 3 leaves through both stages: one exact level (3 -> 2 nodes, the
// trailing one carried), the conversion, one truncated level.
TEST(SmallTree, BothStagesWithTheConversion) {
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  std::vector<ExactNum> area(1 << 12, -7);
  ExactNum* R = area.data();
  gen_leaf_terms(R, 515, 3);
  int32_t size = exact_list_size(R + R[0] + 1, 6, TRUNC_CAP);
  ExactNum* in = area.data() + area.size() - size;
  std::memmove(in, R + R[0] + 1, size * sizeof(ExactNum));
  exact_square(R, R, R[0], 2 * R[0], scratch.data());
  exact_level_merge(R + R[0] + 1, R, in, 3, scratch.data());
  size = R[0] + 1 + exact_list_size(R + R[0] + 1, 4, TRUNC_CAP);
  in = area.data() + area.size() - size;
  std::memmove(in, R, size * sizeof(ExactNum));
  TruncNum* Rt = (TruncNum*)area.data();
  exact_to_trunc(Rt, in, 5);
  TruncNum* list = Rt + trunc_len_get(Rt) + 2;
  size = trunc_list_size(list, 4, TRUNC_CAP);
  TruncNum* tin = (TruncNum*)(area.data() + area.size() / 2) - size;
  std::memmove(tin, list, size * sizeof(TruncNum));
  trunc_square(Rt, TRUNC_CAP, scratch.data());
  list = Rt + trunc_len_get(Rt) + 2;
  std::vector<TruncNum> park(2 * TRUNC_CAP + 4);
  trunc_level_merge(list, Rt, tin, 2, TRUNC_CAP, scratch.data(), park.data());
  mpz_t T, B, Rz;
  mpz_inits(T, B, Rz, nullptr);
  mpz_from_trunc_limbs(T, list, trunc_len_get(list));
  list += trunc_len_get(list) + 2;
  mpz_from_trunc_limbs(B, list, trunc_len_get(list));
  // The last squaring grows R over the node list, which has been read.
  trunc_square(Rt, TRUNC_CAP, scratch.data());
  mpz_from_trunc_limbs(Rz, Rt, trunc_len_get(Rt));
  mpz_t R16;
  mpz_init(R16);
  mpz_ui_pow_ui(R16, 515, 16);
  EXPECT_EQ(mpz_cmp(Rz, R16), 0) << "power record after three squarings";
  EXPECT_NEAR(root_value(515, T, B, Rz), std::atan(1.0 / 515), 4e-16 * std::atan(1.0 / 515));
  mpz_clears(T, B, Rz, R16, nullptr);
}

}  // namespace

namespace {
// A TruncNum record of length word L with min(L, cap) random limbs (limb 1 non-zero),
// or, for pow10, 10000^(L - 1): limb 1 is 1 and the rest 0.
std::vector<TruncNum> trunc_random_record(int32_t L, int cap, bool pow10, std::mt19937_64& rng) {
  const int s = L < cap ? L : cap;
  std::vector<TruncNum> rec(s + 2, 0);
  trunc_len_set(rec.data(), L);
  for (int i = 1; i <= s; i++) rec[i + 1] = pow10 ? 0 : (TruncNum)(rng() % TRUNC_BASE);
  rec[2] = pow10 ? 1 : (TruncNum)(1 + rng() % TRUNC_MAX_LIMB);
  return rec;
}
// The records of one merged pair formed by the plain products in order, each
// into a record of its own: U = R B_R T_L (for pow10 B_R T_L shifted), V = T_R
// B_L, U += V, W = B_L B_R; U then W.
std::vector<TruncNum> trunc_pair_plain(const TruncNum* R, const TruncNum* TL, const TruncNum* BL, const TruncNum* TR,
                                       const TruncNum* BR, int cap, bool pow10, double* scratch) {
  auto mul = [&](const TruncNum* a, const TruncNum* b, std::vector<TruncNum>& dst) {
    dst.assign(cap + 4, -3);
    trunc_mul(a, b, dst.data(), trunc_len_get(a), trunc_len_get(b), trunc_len_get(a) + trunc_len_get(b), scratch,
              cap);
  };
  std::vector<TruncNum> U1, U, V, W;
  if (pow10) {
    mul(BR, TL, U);
    U.resize(cap + 4, 0);
    trunc_shift(U.data(), trunc_len_get(R), cap);
  } else {
    mul(R, BR, U1);
    mul(U1.data(), TL, U);
  }
  mul(TR, BL, V);
  trunc_add_shifted(U.data(), V.data(), trunc_len_get(U.data()), trunc_len_get(V.data()), cap);
  mul(BL, BR, W);
  const auto size = [cap](const std::vector<TruncNum>& r) { return trunc_stored(trunc_len_get(r.data()), cap) + 2; };
  std::vector<TruncNum> out(U.begin(), U.begin() + size(U));
  out.insert(out.end(), W.begin(), W.begin() + size(W));
  return out;
}
}  // namespace

// Where a pair shares B_R's spectrum between U's first product and B_L B_R (and
// B_L's between B_L B_R and T_R B_L), its records are those of the plain
// products in order, unit for unit, on every tier; so are those of pairs that
// share nothing or B_L's spectrum only.  Length words above the cap (600 and
// 2000 limbs) have the factors capped.  The parking room is pre-filled with -9.
TEST(TruncLevelMerge, SharedSpectraGiveThePlainProductsRecords) {
  enum Way { PLAIN, BR, BR_BL };
  struct Row {
    int32_t r, tl, bl, tr, br;
    int cap;
    bool pow10;
    Way way;  // which spectra the pair shares (for pow10, U's first product is T_L B_R)
  };
  const Row table[] = {
      {300, 900, 260, 700, 280, TRUNC_CAP, false, BR_BL},    // all at N = 1024; T_R in blocks
      {300, 900, 260, 400, 280, TRUNC_CAP, false, BR_BL},    // T_R B_L in one transform too
      {1500, 900, 600, 2000, 280, TRUNC_CAP, false, BR},     // R and B_L in blocks against B_R
      {100, 900, 100, 200, 600, TRUNC_CAP, false, PLAIN},    // B_R the longer in blocks
      {50, 400, 100, 120, 110, TRUNC_CAP, false, PLAIN},     // B_L shared at N = 256, R B_R at 128
      {5000, 5000, 5000, 5000, 5000, 600, false, BR_BL},     // every factor capped at 600
      {2000, 300, 260, 700, 280, TRUNC_CAP, true, BR_BL},    // x = 10: U = T_L B_R, shifted
      {40001, 900, 600, 2000, 280, TRUNC_CAP, true, BR},     //   with T_L in blocks
      {7, 100, 100, 200, 600, TRUNC_CAP, true, PLAIN},
      {700, 5000, 5000, 5000, 5000, 2000, true, BR_BL},      //   capped at 2000
  };
  const uint64_t seed = 0x5eed20;
  SCOPED_TRACE(seed);
  std::mt19937_64 rng(seed);
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  for (const Row& e : table) {
    SCOPED_TRACE(testing::Message() << "R " << e.r << " T_L " << e.tl << " B_L " << e.bl << " T_R " << e.tr
                                    << " B_R " << e.br << " cap " << e.cap << (e.pow10 ? " pow10" : ""));
    // The row takes the way it names: B_R by itself at one N in U's first product
    // and in B_L B_R, both in one transform for BR_BL with T_R B_L transforming B_L
    // by itself there too; for BR, B_L's spectrum not shared already.
    const int32_t f = e.pow10 ? e.tl : e.r;
    const TruncPlan p1 = trunc_mul_plan(f, e.br, f + e.br, e.cap), p4 = trunc_mul_plan(e.bl, e.br, e.bl + e.br, e.cap),
                    p3 = trunc_mul_plan(e.tr, e.bl, e.tr + e.bl, e.cap),
                    p4r = trunc_mul_plan(e.br, e.bl, e.br + e.bl, e.cap);
    const bool br_bl = p1.blocks == 1 && p4.blocks == 1 && p4.N == p1.N && p3.kept_N == p1.N;
    const bool br = !br_bl && p1.kept_N != 0 && p4.kept_N == p1.kept_N && !(p3.kept_N != 0 && p4r.kept_N == p3.kept_N);
    ASSERT_EQ(br_bl ? BR_BL : br ? BR : PLAIN, e.way);
    const std::vector<TruncNum> R = trunc_random_record(e.r, e.cap, e.pow10, rng);
    std::vector<TruncNum> list;
    std::vector<TruncNum> rec[4];
    const int32_t lens[4] = {e.tl, e.bl, e.tr, e.br};
    for (int i = 0; i < 4; i++) {
      rec[i] = trunc_random_record(lens[i], e.cap, false, rng);
      list.insert(list.end(), rec[i].begin(), rec[i].end());
    }
    // Every row has L_U = L_R + L_T_L + L_B_R (less 1 for pow10) above L_V = L_T_R + L_B_L.
    const std::vector<TruncNum> want = trunc_pair_plain(R.data(), rec[0].data(), rec[1].data(), rec[2].data(),
                                                        rec[3].data(), e.cap, e.pow10, scratch.data());
    on_every_tier([&] {
      std::vector<TruncNum> area(list.size() + 4 * (e.cap + 2) + 64, -7);
      TruncNum* inp = area.data() + area.size() - list.size();
      std::copy(list.begin(), list.end(), inp);
      std::vector<TruncNum> park(2 * e.cap + 4, -9);
      if (e.pow10)
        trunc_level_merge_pow10(area.data(), R.data(), inp, 2, e.cap, scratch.data(), park.data());
      else
        trunc_level_merge(area.data(), R.data(), inp, 2, e.cap, scratch.data(), park.data());
      ASSERT_TRUE(std::equal(want.begin(), want.end(), area.begin())) << "the merged pair's units";
    });
  }
}
