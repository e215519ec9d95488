// SPDX-License-Identifier: MIT
// The stage of a leaf block of 256 doubles (M = 128 complex values), plain,
// conjugating plain and shifted, every factor a literal as in the quarter
// stages of fft/leaf_stage_body.h, whose group butterflies it uses.  Index k's
// factors, in units of pi/128 (w = e^{2 i pi/128}, u = e^{i pi/128}): w^k,
// w^3k; u^k, omega u^k = u^k e^{32 i pi/128}, u^3k, omega^3 u^3k = u^3k
// e^{96 i pi/128}.  Each is one of the doubles below or of fft/butterfly.h and
// fft/leaf_stage_body.h (cos and sin of j pi/128 for j <= 32, every j), with
// its parts exchanged or negated.
//
// On the wide tiers it serves the leaf blocks of 256 doubles in the tree walk
// (the stage that splits the block before its quarter stages) and the first
// stage of the whole transform of 256 doubles, where the conjugating form
// starts the backward transform; on both tiers the literal stages of 64 and
// 128 doubles likewise start the transforms of 64 and 128 doubles.  Private
// to fft/: fft/cfft_wide.h builds them for C4, fft/cfft.cpp those of 64 and
// 128 doubles for C2 (its walk keeps the recurrence stage for 256 doubles);
// the results agree with the recurrence stages' to rounding.
//
// The leaf blocks of 512 doubles keep the recurrence stage: written out, its
// 32 groups of butterflies take several KB of code and of factor constants,
// which cost more than the recurrence saves.
#pragma once

#include "fft/butterfly.h"
#include "fft/complex2.h"
#include "fft/leaf_stage_body.h"

// The double nearest each value named: cos and sin of the odd multiples of
// pi/128 in the first octant (pi/128 itself in fft/butterfly.h).
constexpr double kCos3_128 = 0.9972904566786902;    // cos(3 pi/128)
constexpr double kSin3_128 = 0.07356456359966743;   // sin(3 pi/128)
constexpr double kCos5_128 = 0.99247953459871;      // cos(5 pi/128)
constexpr double kSin5_128 = 0.1224106751992162;    // sin(5 pi/128)
constexpr double kCos7_128 = 0.9852776423889412;    // cos(7 pi/128)
constexpr double kSin7_128 = 0.17096188876030122;   // sin(7 pi/128)
constexpr double kCos9_128 = 0.9757021300385286;    // cos(9 pi/128)
constexpr double kSin9_128 = 0.2191012401568698;    // sin(9 pi/128)
constexpr double kCos11_128 = 0.9637760657954398;   // cos(11 pi/128)
constexpr double kSin11_128 = 0.26671275747489837;  // sin(11 pi/128)
constexpr double kCos13_128 = 0.9495281805930367;   // cos(13 pi/128)
constexpr double kSin13_128 = 0.31368174039889146;  // sin(13 pi/128)
constexpr double kCos15_128 = 0.9329927988347388;   // cos(15 pi/128)
constexpr double kSin15_128 = 0.35989503653498817;  // sin(15 pi/128)
constexpr double kCos17_128 = 0.9142097557035307;   // cos(17 pi/128)
constexpr double kSin17_128 = 0.40524131400498986;  // sin(17 pi/128)
constexpr double kCos19_128 = 0.8932243011955153;   // cos(19 pi/128)
constexpr double kSin19_128 = 0.4496113296546066;   // sin(19 pi/128)
constexpr double kCos21_128 = 0.8700869911087115;   // cos(21 pi/128)
constexpr double kSin21_128 = 0.49289819222978404;  // sin(21 pi/128)
constexpr double kCos23_128 = 0.8448535652497071;   // cos(23 pi/128)
constexpr double kSin23_128 = 0.5349976198870973;   // sin(23 pi/128)
constexpr double kCos25_128 = 0.8175848131515837;   // cos(25 pi/128)
constexpr double kSin25_128 = 0.5758081914178453;   // sin(25 pi/128)
constexpr double kCos27_128 = 0.7883464276266062;   // cos(27 pi/128)
constexpr double kSin27_128 = 0.6152315905806268;   // sin(27 pi/128)
constexpr double kCos29_128 = 0.7572088465064846;   // cos(29 pi/128)
constexpr double kSin29_128 = 0.6531728429537768;   // sin(29 pi/128)
constexpr double kCos31_128 = 0.7242470829514669;   // cos(31 pi/128)
constexpr double kSin31_128 = 0.6895405447370669;   // sin(31 pi/128)

// Plain stage of 256 doubles (conj: of the conjugated block): w = e^{i pi/64}.
template <class V, bool conj>
static inline void leaf_stage_plain256_body(double* x) {
  leaf_plain_quad<V, conj>(x + 0, 64, {C2{1, 0}, C2{1, 0}, C2{kCos64, kSin64}, C2{kCos3_64, kSin3_64},
      C2{kCos32, kSin32}, C2{kCos3_32, kSin3_32}, C2{kCos3_64, kSin3_64}, C2{kCos9_64, kSin9_64}});
  leaf_plain_quad<V, conj>(x + 8, 64, {C2{kCos16, kSin16}, C2{kCos3_16, kSin3_16}, C2{kCos5_64, kSin5_64},
      C2{kCos15_64, kSin15_64}, C2{kCos3_32, kSin3_32}, C2{kSin7_32, kCos7_32}, C2{kCos7_64, kSin7_64},
      C2{kSin11_64, kCos11_64}});
  leaf_plain_quad<V, conj>(x + 16, 64, {C2{kCos8, kSin8}, C2{kSin8, kCos8}, C2{kCos9_64, kSin9_64},
      C2{kSin5_64, kCos5_64}, C2{kCos5_32, kSin5_32}, C2{kSin32, kCos32}, C2{kCos11_64, kSin11_64},
      C2{-kSin64, kCos64}});
  leaf_plain_quad<V, conj>(x + 24, 64, {C2{kCos3_16, kSin3_16}, C2{-kSin16, kCos16}, C2{kCos13_64, kSin13_64},
      C2{-kSin7_64, kCos7_64}, C2{kCos7_32, kSin7_32}, C2{-kSin5_32, kCos5_32}, C2{kCos15_64, kSin15_64},
      C2{-kSin13_64, kCos13_64}});
  leaf_plain_quad<V, conj>(x + 32, 64, {C2{kSqrtHalf, kSqrtHalf}, C2{-kSqrtHalf, kSqrtHalf}, C2{kSin15_64, kCos15_64},
      C2{-kCos13_64, kSin13_64}, C2{kSin7_32, kCos7_32}, C2{-kCos5_32, kSin5_32}, C2{kSin13_64, kCos13_64},
      C2{-kCos7_64, kSin7_64}});
  leaf_plain_quad<V, conj>(x + 40, 64, {C2{kSin3_16, kCos3_16}, C2{-kCos16, kSin16}, C2{kSin11_64, kCos11_64},
      C2{-kCos64, kSin64}, C2{kSin5_32, kCos5_32}, C2{-kCos32, -kSin32}, C2{kSin9_64, kCos9_64},
      C2{-kCos5_64, -kSin5_64}});
  leaf_plain_quad<V, conj>(x + 48, 64, {C2{kSin8, kCos8}, C2{-kCos8, -kSin8}, C2{kSin7_64, kCos7_64},
      C2{-kCos11_64, -kSin11_64}, C2{kSin3_32, kCos3_32}, C2{-kCos7_32, -kSin7_32}, C2{kSin5_64, kCos5_64},
      C2{-kSin15_64, -kCos15_64}});
  leaf_plain_quad<V, conj>(x + 56, 64, {C2{kSin16, kCos16}, C2{-kSin3_16, -kCos3_16}, C2{kSin3_64, kCos3_64},
      C2{-kSin9_64, -kCos9_64}, C2{kSin32, kCos32}, C2{-kSin3_32, -kCos3_32}, C2{kSin64, kCos64},
      C2{-kSin3_64, -kCos3_64}});
}

// Shifted stage of 256 doubles: u = e^{i pi/128}.
template <class V>
static inline void leaf_stage_shifted256_body(double* x) {
  leaf_shifted_quad<V>(x + 0, 64, {C2{1, 0}, C2{kSqrtHalf, kSqrtHalf}, C2{1, 0}, C2{-kSqrtHalf, kSqrtHalf},
      C2{kCos128, kSin128}, C2{kSin31_128, kCos31_128}, C2{kCos3_128, kSin3_128}, C2{-kCos29_128, kSin29_128},
      C2{kCos64, kSin64}, C2{kSin15_64, kCos15_64}, C2{kCos3_64, kSin3_64}, C2{-kCos13_64, kSin13_64},
      C2{kCos3_128, kSin3_128}, C2{kSin29_128, kCos29_128}, C2{kCos9_128, kSin9_128}, C2{-kCos23_128, kSin23_128}});
  leaf_shifted_quad<V>(x + 8, 64, {C2{kCos32, kSin32}, C2{kSin7_32, kCos7_32}, C2{kCos3_32, kSin3_32},
      C2{-kCos5_32, kSin5_32}, C2{kCos5_128, kSin5_128}, C2{kSin27_128, kCos27_128}, C2{kCos15_128, kSin15_128},
      C2{-kCos17_128, kSin17_128}, C2{kCos3_64, kSin3_64}, C2{kSin13_64, kCos13_64}, C2{kCos9_64, kSin9_64},
      C2{-kCos7_64, kSin7_64}, C2{kCos7_128, kSin7_128}, C2{kSin25_128, kCos25_128}, C2{kCos21_128, kSin21_128},
      C2{-kCos11_128, kSin11_128}});
  leaf_shifted_quad<V>(x + 16, 64, {C2{kCos16, kSin16}, C2{kSin3_16, kCos3_16}, C2{kCos3_16, kSin3_16},
      C2{-kCos16, kSin16}, C2{kCos9_128, kSin9_128}, C2{kSin23_128, kCos23_128}, C2{kCos27_128, kSin27_128},
      C2{-kCos5_128, kSin5_128}, C2{kCos5_64, kSin5_64}, C2{kSin11_64, kCos11_64}, C2{kCos15_64, kSin15_64},
      C2{-kCos64, kSin64}, C2{kCos11_128, kSin11_128}, C2{kSin21_128, kCos21_128}, C2{kSin31_128, kCos31_128},
      C2{-kCos128, -kSin128}});
  leaf_shifted_quad<V>(x + 24, 64, {C2{kCos3_32, kSin3_32}, C2{kSin5_32, kCos5_32}, C2{kSin7_32, kCos7_32},
      C2{-kCos32, -kSin32}, C2{kCos13_128, kSin13_128}, C2{kSin19_128, kCos19_128}, C2{kSin25_128, kCos25_128},
      C2{-kCos7_128, -kSin7_128}, C2{kCos7_64, kSin7_64}, C2{kSin9_64, kCos9_64}, C2{kSin11_64, kCos11_64},
      C2{-kCos5_64, -kSin5_64}, C2{kCos15_128, kSin15_128}, C2{kSin17_128, kCos17_128}, C2{kSin19_128, kCos19_128},
      C2{-kCos13_128, -kSin13_128}});
  leaf_shifted_quad<V>(x + 32, 64, {C2{kCos8, kSin8}, C2{kSin8, kCos8}, C2{kSin8, kCos8}, C2{-kCos8, -kSin8},
      C2{kCos17_128, kSin17_128}, C2{kSin15_128, kCos15_128}, C2{kSin13_128, kCos13_128},
      C2{-kCos19_128, -kSin19_128}, C2{kCos9_64, kSin9_64}, C2{kSin7_64, kCos7_64}, C2{kSin5_64, kCos5_64},
      C2{-kCos11_64, -kSin11_64}, C2{kCos19_128, kSin19_128}, C2{kSin13_128, kCos13_128}, C2{kSin7_128, kCos7_128},
      C2{-kCos25_128, -kSin25_128}});
  leaf_shifted_quad<V>(x + 40, 64, {C2{kCos5_32, kSin5_32}, C2{kSin3_32, kCos3_32}, C2{kSin32, kCos32},
      C2{-kCos7_32, -kSin7_32}, C2{kCos21_128, kSin21_128}, C2{kSin11_128, kCos11_128}, C2{kSin128, kCos128},
      C2{-kCos31_128, -kSin31_128}, C2{kCos11_64, kSin11_64}, C2{kSin5_64, kCos5_64}, C2{-kSin64, kCos64},
      C2{-kSin15_64, -kCos15_64}, C2{kCos23_128, kSin23_128}, C2{kSin9_128, kCos9_128}, C2{-kSin5_128, kCos5_128},
      C2{-kSin27_128, -kCos27_128}});
  leaf_shifted_quad<V>(x + 48, 64, {C2{kCos3_16, kSin3_16}, C2{kSin16, kCos16}, C2{-kSin16, kCos16},
      C2{-kSin3_16, -kCos3_16}, C2{kCos25_128, kSin25_128}, C2{kSin7_128, kCos7_128}, C2{-kSin11_128, kCos11_128},
      C2{-kSin21_128, -kCos21_128}, C2{kCos13_64, kSin13_64}, C2{kSin3_64, kCos3_64}, C2{-kSin7_64, kCos7_64},
      C2{-kSin9_64, -kCos9_64}, C2{kCos27_128, kSin27_128}, C2{kSin5_128, kCos5_128}, C2{-kSin17_128, kCos17_128},
      C2{-kSin15_128, -kCos15_128}});
  leaf_shifted_quad<V>(x + 56, 64, {C2{kCos7_32, kSin7_32}, C2{kSin32, kCos32}, C2{-kSin5_32, kCos5_32},
      C2{-kSin3_32, -kCos3_32}, C2{kCos29_128, kSin29_128}, C2{kSin3_128, kCos3_128}, C2{-kSin23_128, kCos23_128},
      C2{-kSin9_128, -kCos9_128}, C2{kCos15_64, kSin15_64}, C2{kSin64, kCos64}, C2{-kSin13_64, kCos13_64},
      C2{-kSin3_64, -kCos3_64}, C2{kCos31_128, kSin31_128}, C2{kSin128, kCos128}, C2{-kSin29_128, kCos29_128},
      C2{-kSin3_128, -kCos3_128}});
}

// ---- Every literal stage by its size ----

// The plain (conj: conjugating) and shifted stages of s = 64, 128 or 256
// doubles with literal factors.
template <class V, int s, bool conj>
__attribute__((always_inline)) static inline void literal_stage_plain(double* x) {
  static_assert(s == 64 || s == 128 || s == 256, "no literal stage of this size");
  if constexpr (s == 64)
    leaf_stage_plain64_body<V, conj>(x);
  else if constexpr (s == 128)
    leaf_stage_plain128_body<V, conj>(x);
  else
    leaf_stage_plain256_body<V, conj>(x);
}
template <class V, int s>
__attribute__((always_inline)) static inline void literal_stage_shifted(double* x) {
  static_assert(s == 64 || s == 128 || s == 256, "no literal stage of this size");
  if constexpr (s == 64)
    leaf_stage_shifted64_body<V>(x);
  else if constexpr (s == 128)
    leaf_stage_shifted128_body<V>(x);
  else
    leaf_stage_shifted256_body<V>(x);
}
