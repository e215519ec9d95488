// SPDX-License-Identifier: MIT
// The walk of the complex transforms, written once: leaf blocks, the tree of
// stages over them, and the whole forward and backward transforms by size.
// Private to fft/.  P names the routines a walk calls (stages, kernels,
// permutations): fft/cfft.cpp instantiates it with the portable ones and
// fft/cfft_wide.h with the wide ones, whose bodies it can then inline.  The
// walk itself does no arithmetic.
#pragma once

#include <cassert>

#include "fft/fft.h"
#include "fft/fft_internal.h"

// ---- Stages with literal factors ----

// The stage of s = 64, 128 or (where P::kLiteralMax allows) 256 doubles with
// literal factors (P::leaf_stage_*): kind 1 plain, 0 shifted; conj: the
// conjugating plain one.
template <class P, bool conj = false>
static void literal_stage(int kind, int s, double* a) {
  assert((s == 64 || s == 128 || s == 256) && s <= P::kLiteralMax && (kind == 1 || !conj));
  if (kind == 0) {
    if constexpr (P::kLiteralMax >= 256) {
      if (s == 256) return P::template leaf_stage_shifted<256>(a);
    }
    if (s == 128)
      P::template leaf_stage_shifted<128>(a);
    else
      P::template leaf_stage_shifted<64>(a);
  } else {
    if constexpr (P::kLiteralMax >= 256) {
      if (s == 256) return P::template leaf_stage_plain<256, conj>(a);
    }
    if (s == 128)
      P::template leaf_stage_plain<128, conj>(a);
    else
      P::template leaf_stage_plain<64, conj>(a);
  }
}

// ---- Leaf blocks ----

// The four quarters of a leaf, each a stage of m/4 doubles and four kernels
// of m/16: plain, shifted, plain, then the last one of the block's own kind.
// The last quarter's last kernel (its own last quarter, of the same kind) runs
// right after its stage, before the other three.  The quarter stages have
// literal factors (P::leaf_stage_*, fft/leaf_stage_body.h).
template <class P, int m>
static void leaf_sized(int kind, double* a) {
  constexpr int s = m / 4, b = m / 16;
  auto kplain = [](double* p) { m == 512 ? P::kernel16_plain(p) : P::kernel8_plain(p); };
  auto kshifted = [](double* p) { m == 512 ? P::kernel16_shifted(p) : P::kernel8_shifted(p); };
  auto plain = [](double* p) { P::template leaf_stage_plain<s>(p); };
  auto shifted = [](double* p) { P::template leaf_stage_shifted<s>(p); };
  plain(a);
  kplain(a);
  kshifted(a + b);
  kplain(a + 2 * b);
  kplain(a + 3 * b);
  shifted(a + s);
  kplain(a + s);
  kshifted(a + s + b);
  kplain(a + s + 2 * b);
  kshifted(a + s + 3 * b);
  plain(a + 2 * s);
  kplain(a + 2 * s);
  kshifted(a + 2 * s + b);
  kplain(a + 2 * s + 2 * b);
  kplain(a + 2 * s + 3 * b);
  if (kind == 1) {
    plain(a + 3 * s);
    kplain(a + 3 * s + 3 * b);
  } else {
    shifted(a + 3 * s);
    kshifted(a + 3 * s + 3 * b);
  }
  kplain(a + 3 * s);
  kshifted(a + 3 * s + b);
  kplain(a + 3 * s + 2 * b);
}

template <class P>
static void leaf(int m, int kind, double* a) {
  assert(m == 512 || m == 256);
  if (m == 512)
    leaf_sized<P, 512>(kind, a);
  else
    leaf_sized<P, 256>(kind, a);
}

template <class P>
static void leaf_small(int m, double* a) {
  assert(m == 128 || m == 64);
  if (m == 128) {
    P::kernel16_plain(a);
    P::kernel16_shifted(a + 32);
    P::kernel16_plain(a + 64);
    P::kernel16_plain(a + 96);
  } else {
    P::kernel8_plain(a);
    P::kernel8_shifted(a + 16);
    P::kernel8_plain(a + 32);
    P::kernel8_plain(a + 48);
  }
}

// ---- Tree walk over the leaf blocks ----

// First factors of the tree's recurrence stages, both kinds, for the block
// sizes m 4^i from the leaf size m up to n/4 (from 4 m where blocks of the
// leaf size have their stages with literal factors): found once per
// transform, as every block of one size and kind has the same.
// Stage sizes m 4^i < n <= REAL_DFT_MAX with m >= 256: i <= 10.
constexpr int kTreeSizes = 11;
static_assert((256LL << (2 * kTreeSizes)) >= (long long)REAL_DFT_MAX, "a stage size of the tree has no slot");
struct TreeFactors {
  double c[2][kTreeSizes], s[2][kTreeSizes];  // [kind][i]: kind 1 plain, 0 shifted
};

template <class P>
static inline void tree_factors(int n, int m, TreeFactors* f) {
  assert(n <= REAL_DFT_MAX);
  const int i0 = m <= P::kLiteralMax ? 1 : 0;
  for (int i = i0, s = m << (2 * i0); s < n; ++i, s *= 4)
    for (int kind = 0; kind < 2; ++kind) cfft_stage_first_factor(s, kind, &f->c[kind][i], &f->s[kind][i]);
}

// Counted from the end, the quarters of a block owe plain, shifted, plain for
// k mod 4 = 1, 2, 3; the last one (k mod 4 = 0) owes its parent's kind, found
// by climbing while k is a multiple of 4.  Blocks of 128 doubles or fewer are
// left to the leaf; a block of the leaf size 256 gets its stage with literal
// factors where P has that stage (P::kLiteralMax).  f: the recurrence stages'
// first factors (tree_factors).
template <class P>
static int tree_prepare(int m, int j, int k, double* a, const TreeFactors& f) {
  assert((m == 512 || m == 256) && j >= m && k > 0);
  int s0 = m, i0 = 0;
  while (k % 4 == 0) {
    s0 *= 4;
    k /= 4;
    ++i0;
  }
  const int kind = k % 2 == 1 ? 1 : 0;
  for (int s = s0, i = i0; s > 128; s /= 4, --i) {
    assert(j >= s && i < kTreeSizes);
    if (s <= P::kLiteralMax)
      literal_stage<P>(kind, s, a + j - s);
    else if (kind == 1)
      P::stage_plain_at(s, a + j - s, f.c[1][i], f.s[1][i]);
    else
      P::stage_shifted_at(s, a + j - s, f.c[0][i], f.s[0][i]);
  }
  return kind;
}

template <class P>
static void tree(int n, double* a) {
  assert(n > 512 && (n & (n - 1)) == 0);
  // The chain of last quarters: every block ending at the end of a is plain.
  int m = n, levels = 0;
  while (m > 512) {
    m /= 4;
    ++levels;
  }
  TreeFactors tf;
  tree_factors<P>(n, m, &tf);
  for (int i = levels - 1, s = n / 4; i >= 0; --i, s /= 4) {
    if (s <= P::kLiteralMax)
      literal_stage<P>(1, s, a + n - s);
    else
      P::stage_plain_at(s, a + n - s, tf.c[1][i], tf.s[1][i]);
  }
  leaf<P>(m, 1, a + n - m);
  int k = 0;
  for (int j = n - m; j > 0; j -= m) {
    ++k;
    int kind = tree_prepare<P>(m, j, k, a, tf);
    leaf<P>(m, kind, a + j - m);
  }
}

// ---- Whole transforms ----

// upper: a[0 .. n/2) is taken as zero, whatever it holds.  Where the first
// stage has recurrence factors (P::stage_plain_upper) it does not read that
// half; below, where a stage with literal factors or a kernel comes first,
// the half is set to zero here.  The doubles are those of the zeros.
template <class P, bool upper = false>
static void forward(int n, double* a) {
  assert((n & (n - 1)) == 0);
  if constexpr (upper) {
    if (n <= P::kLiteralMax)
      for (int i = 0; i < n / 2; ++i) a[i] = 0;
  }
  auto first_stage = [](int s, double* x) {
    if constexpr (upper)
      P::stage_plain_upper(s, x);
    else
      P::stage_plain(s, x);
  };
  if (n > 512) {
    first_stage(n, a);
    tree<P>(n, a);
    P::swap(n, a);
  } else if (n > 128) {
    if (n > P::kLiteralMax)
      first_stage(n, a);
    else
      literal_stage<P>(1, n, a);
    leaf<P>(n, 1, a);
    P::swap(n, a);
  } else if (n > 32) {
    literal_stage<P>(1, n, a);
    leaf_small<P>(n, a);
    P::swap(n, a);
  } else if (n == 32) {
    P::kernel16_plain(a);
    bitrev_swap16(a);
  } else if (n == 16) {
    P::kernel8_plain(a);
    bitrev_swap8(a);
  } else if (n == 8) {
    cfft_dft4_forward(a);
  } else if (n == 4) {
    cfft_dft2(a);
  }
}

template <class P>
static void backward(int n, double* a) {
  assert((n & (n - 1)) == 0);
  if (n > 512) {
    P::stage_plain_conj(n, a);
    tree<P>(n, a);
    P::swap_conj(n, a);
  } else if (n > 128) {
    if (n > P::kLiteralMax)
      P::stage_plain_conj(n, a);
    else
      literal_stage<P, true>(1, n, a);
    leaf<P>(n, 1, a);
    P::swap_conj(n, a);
  } else if (n > 32) {
    literal_stage<P, true>(1, n, a);
    leaf_small<P>(n, a);
    P::swap_conj(n, a);
  } else if (n == 32) {
    P::kernel16_plain(a);
    bitrev_swap16_negidx(a);
  } else if (n == 16) {
    P::kernel8_plain(a);
    bitrev_swap8_negidx(a);
  } else if (n == 8) {
    cfft_dft4_backward(a);
  } else if (n == 4) {
    cfft_dft2(a);
  }
}
