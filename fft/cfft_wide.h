// SPDX-License-Identifier: MIT
// The complex transforms of the wide tiers: the walk of fft/cfft_walk.h over
// the stage and kernel bodies two complex values to a 256-bit register,
// inlined into the walk.  Private to fft/: each wide tier's file
// (fft/cfft_avx2.cpp, fft/cfft_avx512.cpp) builds them with its own options
// and names its entries; everything here has internal linkage, so no copy is
// shared between tiers.
#pragma once

#include "fft/bitrev_wide.h"
#include "fft/block_stage_body.h"
#include "fft/cfft_walk.h"
#include "fft/complex4.h"
#include "fft/fft_internal.h"
#include "fft/kernel_body.h"
#include "fft/cfft_seams.h"
#include "fft/stage_body.h"

#include <cassert>

namespace {

// The stages with literal factors, one copy of each size, V values a register.
template <class V, int s, bool conj>
__attribute__((noinline)) void literal_plain(double* a) {
  literal_stage_plain<V, s, conj>(a);
}
template <class V, int s>
__attribute__((noinline)) void literal_shifted(double* a) {
  literal_stage_shifted<V, s>(a);
}

// The routines of the walk.  V: the register of the split stages (with
// recurrence or literal factors) and the kernels, two values (C4) or four
// (C8, where the tier's file has fft/complex8.h).
template <class V>
struct Wide {
  static constexpr int kLiteralMax = 256;  // the largest stage with literal factors the walk runs
  static void stage_plain(int s, double* a) {
    double c1, s1;
    stage_first_factor(s, false, &c1, &s1);
    stage_plain_body<V, false>(s, a, c1, s1);
  }
  static void stage_plain_upper(int s, double* a) {
    double c1, s1;
    stage_first_factor(s, false, &c1, &s1);
    stage_plain_body<V, false, true>(s, a, c1, s1);
  }
  static void stage_plain_conj(int s, double* a) {
    double c1, s1;
    stage_first_factor(s, false, &c1, &s1);
    stage_plain_body<V, true>(s, a, c1, s1);
  }
  static void stage_plain_at(int s, double* a, double c, double sn) { stage_plain_body<V, false>(s, a, c, sn); }
  static void stage_shifted_at(int s, double* a, double c, double sn) { stage_shifted_body<V>(s, a, c, sn); }
  template <int s, bool conj = false>
  static void leaf_stage_plain(double* a) {
    literal_plain<V, s, conj>(a);
  }
  template <int s>
  static void leaf_stage_shifted(double* a) {
    literal_shifted<V, s>(a);
  }
  static void swap(int n, double* a) { bitrev_wide<V, false>(n, a); }
  static void swap_conj(int n, double* a) { bitrev_wide<V, true>(n, a); }
  static void kernel16_plain(double* a) { kernel16_plain_body<V>(a); }
  static void kernel16_shifted(double* a) { kernel16_shifted_body<V>(a); }
  static void kernel8_plain(double* a) { kernel8_plain_body<V>(a); }
  static void kernel8_shifted(double* a) { kernel8_shifted_body<V>(a); }
};

}  // namespace
