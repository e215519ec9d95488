// SPDX-License-Identifier: MIT
// Complex split-radix FFT, decimation in frequency, depth first.
//
// A split stage turns a block that owes its plain transform into four quarters
// owing plain, shifted, plain, plain transforms, and a shifted block into
// quarters owing plain, shifted, plain, shifted ones; when every quarter holds
// its own transform in bit-reversed order, the block holds its transform in
// bit-reversed order.  Stages run down to leaf blocks of 512 or 256 doubles,
// which are finished whole (four quarter stages, sixteen kernels) while they
// sit in the first-level cache, from the end of the array towards its start.
// One permutation at the end brings the result into natural order.
//
// The backward transform is conj(forward(conj z)): its first stage reads the
// conjugate and its permutation writes the conjugate.  The two kernel-only
// sizes instead read the forward result at the negated index (L - j) mod L.

#include "fft/block_stage_body.h"
#include "fft/cfft_walk.h"
#include "fft/fft_internal.h"
#include "fft/cfft_seams.h"

#include <cassert>

namespace {

// The stages with literal factors, one copy of each size.
template <int s, bool conj>
__attribute__((noinline)) void literal_plain(double* a) {
  literal_stage_plain<C2, s, conj>(a);
}
template <int s>
__attribute__((noinline)) void literal_shifted(double* a) {
  literal_stage_shifted<C2, s>(a);
}

// The portable routines the walk of fft/cfft_walk.h calls; the wide walk is
// in fft/cfft_wide.h.
struct Portable {
  // The largest stage with literal factors the walk runs.  The one of 256
  // doubles, written out for one value per register, takes several KB of
  // code and is slower than the recurrence stage.
  static constexpr int kLiteralMax = 128;
  static void stage_plain(int s, double* a) { cfft_stage_plain(s, a); }
  static void stage_plain_conj(int s, double* a) { cfft_stage_plain_conj(s, a); }
  static void stage_plain_upper(int s, double* a) { cfft_stage_plain_upper(s, a); }
  static void stage_plain_at(int s, double* a, double c, double sn) { cfft_stage_plain_at(s, a, c, sn); }
  static void stage_shifted_at(int s, double* a, double c, double sn) {
    cfft_stage_shifted_at(s, a, c, sn);
  }
  template <int s, bool conj = false>
  static void leaf_stage_plain(double* a) {
    literal_plain<s, conj>(a);
  }
  template <int s>
  static void leaf_stage_shifted(double* a) {
    literal_shifted<s>(a);
  }
  static void swap(int n, double* a) { bitrev_swap(n, a); }
  static void swap_conj(int n, double* a) { bitrev_swap_conj(n, a); }
  static void kernel16_plain(double* a) { cfft_kernel16_plain(a); }
  static void kernel16_shifted(double* a) { cfft_kernel16_shifted(a); }
  static void kernel8_plain(double* a) { cfft_kernel8_plain(a); }
  static void kernel8_shifted(double* a) { cfft_kernel8_shifted(a); }
};

}  // namespace

void cfft_forward(int n, double* a) { forward<Portable>(n, a); }
void cfft_forward_upper(int n, double* a) { forward<Portable, true>(n, a); }
void cfft_backward(int n, double* a) { backward<Portable>(n, a); }

// ---- Seams for the tests (fft/cfft_seams.h) ----

int cfft_tree_prepare(int m, int j, int k, double* a) {
  TreeFactors f;
  tree_factors<Portable>(4 * j, m, &f);  // every stage size up to j
  return tree_prepare<Portable>(m, j, k, a, f);
}
void cfft_leaf(int m, int kind, double* a) { leaf<Portable>(m, kind, a); }
void cfft_leaf_small(int m, double* a) { leaf_small<Portable>(m, a); }
void cfft_leaf_stage_plain(int s, double* a) { literal_stage<Portable>(1, s, a); }
void cfft_leaf_stage_plain_conj(int s, double* a) { literal_stage<Portable, true>(1, s, a); }
void cfft_leaf_stage_shifted(int s, double* a) { literal_stage<Portable>(0, s, a); }
