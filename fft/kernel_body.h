// SPDX-License-Identifier: MIT
// The 16- and 8-point kernels, written once for a register V of one, two or
// four complex values.  Private to fft/: fft/kernels.cpp builds them with one
// value a register (C2, the portable path), fft/cfft_wide.h with two (C4) or
// four (C8).  Every value sees the same operations at every width: sums and
// differences, products by +-i, the literal factors' complex products (fused
// in the wide vocabularies) and the products by omega, omega^3 formed as
// (v +- i v) sqrt(1/2).  So the wide tiers agree with each other bit for bit
// and with the portable path to rounding.
//
// A kernel is one split-radix step written out (the butterflies of the split
// stages, with literal factors) followed by 4- or 2-point transforms of the
// quarters:
//
//   plain block:    quarters owe plain, shifted, plain, plain;
//   shifted block:  quarters owe plain, shifted, plain, shifted;
//
// each quarter written in bit-reversed order, so the block ends in
// bit-reversed order.  All of it is a chain of butterflies over the block's M
// places, at the distances M/2, M/4, then (16 points) 2 and 1, or (8 points)
// 1, with factors between them:
//
//   butterfly at distance d:  x[p], x[p+d] := x[p] + c x[p+d], x[p] - c x[p+d],
//                             c = 1 or i, for every p with p & d = 0;
//   plain split:    d = M/2 (c = 1): places (a0 | a2 | a1 | a3);
//                   d = M/4 (c = 1, then i): (y0 | y1 | y2 | y3),
//                   quarters 2 and 3 times w^k and w^3k;
//   shifted split:  d = M/2 (c = i): (b0 | b2 | b1 | b3), times
//                   (u^k | omega u^k | u^3k | omega^3 u^3k); d = M/4 (c = 1);
//   4-point plain:    d = 2 (c = 1), d = 1 (c = 1, then i): P0, P2, P1, P3;
//   4-point shifted:  d = 2 (c = i), places 1 and 3 times omega and omega^3,
//                     d = 1 (c = 1): S0, S2, S1, S3;
//   2-point:          d = 1 (c = 1 plain, i shifted).
//
// A butterfly at a distance of at least a register's values pairs whole
// registers; below it pairs the lanes of each register (cx_lane_bfly).  Each
// kernel reads its whole block into locals first and stores each result once.
// Factors, with w = e^{i pi/8} (M = 16) and u = e^{i pi/16}:
//   w^k, w^3k for k = 0..3: angles (0, 1, 2, 3) and (0, 3, 6, 9) times pi/8;
//   u^k, omega u^k, u^3k, omega^3 u^3k for k = 0..3: angles
//     (0, 1, 2, 3), (4, 5, 6, 7), (0, 3, 6, 9), (12, 15, 18, 21) times pi/16.
#pragma once

#include <utility>

#include "fft/butterfly.h"
#include "fft/complex2.h"

// ---- Literal factors of the places of a block ----

enum KernelLitKind { KLIT_ONE, KLIT_OMEGA, KLIT_OMEGA3, KLIT_W };
// The factor of one place: 1 (no product), omega, omega^3, or (re, im).
struct KernelLit {
  KernelLitKind kind;
  double re, im;
};
constexpr KernelLit kLitOne{KLIT_ONE, 1, 0};
constexpr KernelLit kLitOmega{KLIT_OMEGA, 0, 0};
constexpr KernelLit kLitOmega3{KLIT_OMEGA3, 0, 0};
constexpr KernelLit lit_w(double re, double im) { return {KLIT_W, re, im}; }

// The lanes (bit l: lane l) of register j whose factor is of kind k.
template <const auto& F, int L>
constexpr unsigned kernel_lit_lanes(int j, KernelLitKind k) {
  unsigned m = 0;
  for (int l = 0; l < L; ++l)
    if (F[j * L + l].kind == k) m |= 1u << l;
  return m;
}

// x[j] times the factors F[j L .. j L + L - 1] of its places.  One value a
// register: nothing for 1, cx_mul_omega, cx_mul_omega3 or cx_mul.  More: one
// complex product by the register of factors (1 where a place has none or
// has omega), then the omega places from cx_mul_omega_lanes of the value.
template <const auto& F, int j, class V>
static inline void kernel_times_lits(V* x) {
  constexpr int L = cx_lanes<V>;
  constexpr unsigned mw = kernel_lit_lanes<F, L>(j, KLIT_W);
  constexpr unsigned m1 = kernel_lit_lanes<F, L>(j, KLIT_OMEGA), m3 = kernel_lit_lanes<F, L>(j, KLIT_OMEGA3);
  if constexpr (L == 1) {
    if constexpr (mw) x[j] = cx_mul(x[j], cx_factor(C2{F[j].re, F[j].im}));
    if constexpr (m1) x[j] = cx_mul_omega(x[j]);
    if constexpr (m3) x[j] = cx_mul_omega3(x[j]);
  } else {
    const V v = x[j];
    V r = v;
    if constexpr (mw != 0) {
      V w;
      for (int l = 0; l < L; ++l) {
        const bool has = F[j * L + l].kind == KLIT_W;
        w[2 * l] = has ? F[j * L + l].re : 1;
        w[2 * l + 1] = has ? F[j * L + l].im : 0;
      }
      r = cx_mul(v, cx_factor(w));
    }
    if constexpr ((m1 | m3) != 0) r = cx_mul_omega_lanes<m1, m3>(r, v);
    x[j] = r;
  }
}

// The registers of places first ... first + count - 1 (all by default)
// times their places' factors F.
template <const auto& F, int first = 0, int count = -1, class V, int R>
static inline void kernel_lits(V (&x)[R]) {
  constexpr int L = cx_lanes<V>, j0 = first / L, nj = count < 0 ? R : count / L;
  [&]<int... J>(std::integer_sequence<int, J...>) {
    (kernel_times_lits<F, j0 + J>(x), ...);
  }(std::make_integer_sequence<int, nj>{});
}

// ---- Butterflies over the block ----

// The lanes (bit l: the pair whose lower lane is l) of register j whose pair
// takes c = i, for a butterfly at distance d < L.
template <int d, unsigned imask, int L>
constexpr unsigned kernel_lane_imask(int j) {
  unsigned m = 0;
  for (int l = 0; l < L; ++l)
    if (!(l & d) && ((imask >> ((j * L + l) / (2 * d))) & 1)) m |= 1u << l;
  return m;
}

// The butterfly at distance d over the places first ... first + count - 1
// (all by default; whole registers): the pair at p (p & d = 0) takes c = i
// where bit p / (2d) of imask is set, else c = 1.  With out set, each
// register is stored at out as soon as it is formed (the kernel's last step).
template <int d, unsigned imask, int first = 0, int count = -1, class V, int R>
static inline void kernel_bfly(V (&x)[R], double* out = nullptr) {
  constexpr int L = cx_lanes<V>, j0 = first / L, nj = count < 0 ? R : count / L;
  static_assert(first % L == 0 && (count < 0 || count % L == 0), "whole registers");
  auto put = [&](int j) __attribute__((always_inline)) {
    if (out) cx_store(out + 2 * L * j, x[j]);
  };
  if constexpr (d >= L) {
    constexpr int dr = d / L;  // in registers
    for (int j = j0; j < j0 + nj; ++j) {
      if (j & dr) continue;
      const V u = x[j], v = x[j + dr];
      if ((imask >> (j * L / (2 * d))) & 1) {
        x[j] = cx_add_i(u, v);
        x[j + dr] = cx_sub_i(u, v);
      } else {
        x[j] = u + v;
        x[j + dr] = u - v;
      }
      put(j);
      put(j + dr);
    }
  } else {
    [&]<int... J>(std::integer_sequence<int, J...>) {
      ((x[j0 + J] = cx_lane_bfly<d, kernel_lane_imask<d, imask, L>(j0 + J)>(x[j0 + J]), put(j0 + J)), ...);
    }(std::make_integer_sequence<int, nj>{});
  }
}

// The 4-point transforms of the four quarters of a 16-point block, quarter
// by quarter (so few values are live at once): each quarter times its places'
// factors Fs, then its transform, shifted where bit t of shifted is set (the
// places 1 and 3 of the quarter times Fq's omega and omega^3 in between), and
// stored at a as it is finished.
template <unsigned shifted, const auto& Fs, const auto& Fq, class V, int R>
static inline void kernel_quarters4(V (&x)[R], double* a) {
  [&]<int... T>(std::integer_sequence<int, T...>) {
    ((kernel_lits<Fs, 4 * T, 4>(x),
      kernel_bfly<2, shifted, 4 * T, 4>(x),
      kernel_lits<Fq, 4 * T, 4>(x),
      kernel_bfly<1, ((shifted >> T) & 1) ? 0u : 2u << (2 * T), 4 * T, 4>(x, a)),
     ...);
  }(std::make_integer_sequence<int, 4>{});
}

template <class V, int R>
static inline void kernel_load(const double* a, V (&x)[R]) {
  for (int j = 0; j < R; ++j) x[j] = cx_load_as<V>(a + 2 * cx_lanes<V> * j);
}
// ---- The factors of each kernel, place by place ----

constexpr KernelLit kKernelNoLits16[16] = {kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOne,
                                           kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOne};
// Plain 16: quarters 2 and 3 times w^k and w^3k.
constexpr KernelLit kKernel16PlainLits[16] = {
    kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOne,
    kLitOne, lit_w(kCos8, kSin8), kLitOmega, lit_w(kSin8, kCos8),
    kLitOne, lit_w(kSin8, kCos8), kLitOmega3, lit_w(-kCos8, -kSin8)};
// Shifted 16: (b0 | b2 | b1 | b3) times (u^k | omega u^k | u^3k | omega^3 u^3k).
constexpr KernelLit kKernel16ShiftedLits[16] = {
    kLitOne, lit_w(kCos16, kSin16), lit_w(kCos8, kSin8), lit_w(kCos3_16, kSin3_16),
    kLitOmega, lit_w(kSin3_16, kCos3_16), lit_w(kSin8, kCos8), lit_w(kSin16, kCos16),
    kLitOne, lit_w(kCos3_16, kSin3_16), lit_w(kSin8, kCos8), lit_w(-kSin16, kCos16),
    kLitOmega3, lit_w(-kCos16, kSin16), lit_w(-kCos8, -kSin8), lit_w(-kSin3_16, -kCos3_16)};
// The 4-point shifted transforms of quarter 1 (plain block) or quarters 1 and
// 3 (shifted block): places 1 and 3 of the quarter times omega and omega^3.
constexpr KernelLit kKernel16PlainQuarterLits[16] = {
    kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOmega, kLitOne, kLitOmega3,
    kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOne,   kLitOne, kLitOne};
constexpr KernelLit kKernel16ShiftedQuarterLits[16] = {
    kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOmega, kLitOne, kLitOmega3,
    kLitOne, kLitOne, kLitOne, kLitOne, kLitOne, kLitOmega, kLitOne, kLitOmega3};
// Plain 8: quarters 2 and 3 times w^k and w^3k, w = omega.
constexpr KernelLit kKernel8PlainLits[8] = {kLitOne, kLitOne, kLitOne, kLitOne,
                                            kLitOne, kLitOmega, kLitOne, kLitOmega3};
// Shifted 8, u = e^{i pi/8}.
constexpr KernelLit kKernel8ShiftedLits[8] = {kLitOne,    lit_w(kCos8, kSin8), kLitOmega,  lit_w(kSin8, kCos8),
                                              kLitOne,    lit_w(kSin8, kCos8), kLitOmega3, lit_w(-kCos8, -kSin8)};

// ---- 16 points ----

template <class V>
static inline void kernel16_plain_body(double* a) {
  V x[16 / cx_lanes<V>];
  kernel_load(a, x);
  kernel_bfly<8, 0>(x);     // (a0 | a2 | a1 | a3)
  kernel_bfly<4, 0b10>(x);  // (y0 | y1 | y2 | y3)
  // quarters plain, shifted, plain, plain, 2 and 3 times w^k and w^3k first
  kernel_quarters4<0b0010, kKernel16PlainLits, kKernel16PlainQuarterLits>(x, a);
}

template <class V>
static inline void kernel16_shifted_body(double* a) {
  V x[16 / cx_lanes<V>];
  kernel_load(a, x);
  kernel_bfly<8, 0b1>(x);  // (b0 | b2 | b1 | b3)
  kernel_lits<kKernel16ShiftedLits>(x);
  kernel_bfly<4, 0>(x);
  kernel_quarters4<0b1010, kKernelNoLits16, kKernel16ShiftedQuarterLits>(x, a);  // plain, shifted, plain, shifted
}

// ---- 8 points ----

template <class V>
static inline void kernel8_plain_body(double* a) {
  V x[8 / cx_lanes<V>];
  kernel_load(a, x);
  kernel_bfly<4, 0>(x);     // (a0 | a2 | a1 | a3)
  kernel_bfly<2, 0b10>(x);  // (y0 | y1 | y2 | y3)
  kernel_lits<kKernel8PlainLits>(x);
  kernel_bfly<1, 0b0010>(x, a);  // 2-point: plain, shifted, plain, plain
}

template <class V>
static inline void kernel8_shifted_body(double* a) {
  V x[8 / cx_lanes<V>];
  kernel_load(a, x);
  kernel_bfly<4, 0b1>(x);  // (b0 | b2 | b1 | b3)
  kernel_lits<kKernel8ShiftedLits>(x);
  kernel_bfly<2, 0>(x);
  kernel_bfly<1, 0b1010>(x, a);  // 2-point: plain, shifted, plain, shifted
}
