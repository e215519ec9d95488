// SPDX-License-Identifier: MIT
// Bit-reversal permutations of every tier against a bit-by-bit reversal, on
// values that name their own index so that every move is visible.  The
// permutations only move values, so every tier must match exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fft/cpu_tier.h"
#include "fft/fft_internal.h"
#include "fft/params_portable.h"
#include "fft/params_avx2.h"
#include "tests/fft/fft_reference.h"

namespace {

// Complex value p = (p + 0.25, -(p + 0.5)): distinct parts, and the sign of
// the imaginary part shows a conjugation.
std::vector<double> indexed(int n) {
  std::vector<double> a(n);
  for (int p = 0; p < n / 2; ++p) {
    a[2 * p] = p + 0.25;
    a[2 * p + 1] = -(p + 0.5);
  }
  return a;
}

// out[p] = in[src(p)], conjugated when conj is set.
void expect_permutation(const double* out, const std::vector<double>& in, int count,
                        unsigned (*src)(unsigned, int), int bits, bool conj) {
  for (int p = 0; p < count; ++p) {
    const unsigned s = src(p, bits);
    ASSERT_EQ(out[2 * p], in[2 * s]) << "position " << p;
    ASSERT_EQ(out[2 * p + 1], conj ? -in[2 * s + 1] : in[2 * s + 1]) << "position " << p;
  }
}

unsigned rev_of(unsigned p, int bits) { return ref_rev(p, bits); }
unsigned rev_of_neg(unsigned p, int bits) { return ref_rev(((1u << bits) - p) & ((1u << bits) - 1), bits); }

struct GeneralCase {
  const char* name;
  void (*fn)(int, double*);
  bool conj;
};

// Every routine of every tier this machine runs, at every size from the
// smallest up to four times the largest size at which either walk changes
// shape: both sides of each switch between walks (kWideMoves, kTiledMoves)
// and of the middles of the tile walk, which it drops from n =
// kTileMiddleSpan^2 (odd middle) and 2 kTileMiddleSpan^2 (even) on; odd and
// even log2 n throughout.  n = 64 (b = 5, odd, one middle bit) and 128 (b =
// 6, even, two) are the smallest of each shape of the field enumeration; the
// tile walk starts above kWideMoves (avx2) and at kTiledMoves (portable).
TEST(Bitrev, GeneralMatchesBitReversal) {
  std::vector<GeneralCase> cases = {{"bitrev_swap", bitrev_swap, false}, {"bitrev_swap_conj", bitrev_swap_conj, true}};
  long long widest = std::max<long long>(kTiledMoves, 2LL * kTileMiddleSpan * kTileMiddleSpan);
  if constexpr (cpu_tier_built(CPU_TIER_AVX2)) {
    if (cpu_tier_runs(CPU_TIER_AVX2)) {
      cases.push_back({"bitrev_swap_avx2", bitrev_swap_avx2, false});
      cases.push_back({"bitrev_swap_conj_avx2", bitrev_swap_conj_avx2, true});
    }
    widest = std::max<long long>(widest, kWideMoves);
  }
  if constexpr (cpu_tier_built(CPU_TIER_AVX512)) {
    if (cpu_tier_runs(CPU_TIER_AVX512)) {
      cases.push_back({"bitrev_swap_avx512", bitrev_swap_avx512, false});
      cases.push_back({"bitrev_swap_conj_avx512", bitrev_swap_conj_avx512, true});
    }
  }
  const int largest = static_cast<int>(std::max<long long>(1 << 20, 4 * widest));
  for (int n = 64; n <= largest; n *= 2) {
    const int bits = ref_log2(n / 2);
    const std::vector<double> in = indexed(n);
    for (const GeneralCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " n " << n);
      Guarded g(in);
      c.fn(n, g.data());
      ASSERT_TRUE(g.guards_intact());
      expect_permutation(g.data(), in, n / 2, rev_of, bits, c.conj);
    }
  }
}

struct FixedCase {
  const char* name;
  void (*fn)(double*);
  int m;
  unsigned (*src)(unsigned, int);
};

TEST(Bitrev, FixedSizes) {
  const FixedCase cases[] = {
      {"bitrev_swap16", bitrev_swap16, 16, rev_of},
      {"bitrev_swap16_negidx", bitrev_swap16_negidx, 16, rev_of_neg},
      {"bitrev_swap8", bitrev_swap8, 8, rev_of},
      {"bitrev_swap8_negidx", bitrev_swap8_negidx, 8, rev_of_neg},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> in = indexed(2 * c.m);
    Guarded g(in);
    c.fn(g.data());
    ASSERT_TRUE(g.guards_intact());
    expect_permutation(g.data(), in, c.m, c.src, ref_log2(c.m), false);
  }
  // The negated-index sources written out for 8 points: 0, 7, 3, 5, 1, 6, 2, 4.
  const unsigned src8[8] = {0, 7, 3, 5, 1, 6, 2, 4};
  for (unsigned p = 0; p < 8; ++p) EXPECT_EQ(rev_of_neg(p, 3), src8[p]);
}

}  // namespace
