// SPDX-License-Identifier: MIT
// The real DFT's pair passes and the convolutions' product passes of the wide
// tiers: the pair step of fft/pair_pass_body.h with two complex values per
// 256-bit register, under a twiddle walk that keeps the twiddles of both
// pairs in one register.  Equal to the portable passes to rounding (products
// and recurrence steps fused, the recurrence taken two pairs at a time).
// Private to fft/: each wide tier's file (fft/real_pairs_avx2.cpp,
// fft/real_pairs_avx512.cpp) builds them with its own options; internal
// linkage, as in fft/cfft_wide.h.
#pragma once

#include "fft/complex4.h"  // the wide vocabulary, before every body

#include "fft/fft_internal.h"
#include "fft/pair_pass_body.h"
#include "fft/sincos_pi.h"

#include <cassert>

namespace {

// ---- Twiddle walk of the wide passes ----
//
// The L = 2 or 4 pairs k - L + 1 ... k of a step share one register V (C4 or
// C8), and so do their twiddles: W = (r(k-L+1), ..., r(k)), r(k) = w(k) - 1/2
// = (-sin t, cos t)/2 the rotating part (t = 2 pi k/n).  Registers L pairs
// apart follow the same identity as D and E, at L times the angle:
//   r(k-L) = r(k+L) - 2 i sin(L alpha) r(k),  alpha = 2 pi/n,
// so W_next = W_prev - 2 i sin(L alpha) W: one lane swap and one fused
// multiply-add per L pairs, with no scalar chain between them.  As in the
// portable walk the registers are carried as differences from the block's base
// R = (r(K), ..., r(K)), which the identity advances just the same (the step
// takes the rotating values R + difference), so the twiddles do not drift.
// The backward pass carries conj r, which follows the same identity with the
// sign of the step turned: every value it carries is the exact conjugate of
// the forward one (sign changes are exact, and a fused multiply-add of negated
// operands is the negated one).  Restarts from the library every 128 pairs, as
// in the portable walk (so no register is advanced more than 64 times), and at
// n = 512 every 64 pairs with four values a register (see below).
//
// Each step waits for the last one's register (a lane swap and a fused
// multiply-add, 5 cycles or so), about as long as the step's own work takes,
// so two consecutive blocks go side by side, one step of each per loop turn,
// as in the portable walk: the same twiddles and pairs, two independent
// chains.  The second block is never longer than the first.
//
// pair(p, q, W) is called for the registers of pairs k - L + 1 ... k at p =
// 2(k - L + 1) and their mirrors at q = n - 2k, W their twiddles (conjugated
// backward), with W of type V, or C4 for the last two pairs of a walk of four
// values a register (pairs 2 and 3); pair1(p, q, wr, wi) for pair 1 at the
// end.  n >= 8 (C4), n >= 32 (C8).

// (x, y, x, y, ...) as a register of V.
template <class V>
inline V wide_lanes(double x, double y) {
  V v;
  for (int i = 0; i < static_cast<int>(sizeof(V) / sizeof(double)); i += 2) {
    v[i] = x;
    v[i + 1] = y;
  }
  return v;
}

template <class V, bool backward, class Pair, class Pair1>
inline void wide_pair_walk(int n, Pair pair, Pair1 pair1) {
  constexpr int L = sizeof(V) / sizeof(C2);
  static_assert(L == 2 || L == 4, "two or four values a register");
  assert(n >= (L == 4 ? 32 : 8));
  const C2 hw = sincos_pi(1.0 / n);  // h = pi/n
  const double sin_h = hw[1], cos_h = hw[0];
  const double cm = -2 * sin_h * sin_h;     // cos alpha - 1
  const double s1 = 2 * sin_h * cos_h;      // sin alpha
  const double c2m = -2 * s1 * s1;          // cos 2 alpha - 1
  const double s2 = 2 * s1 * (1 + cm);      // sin 2 alpha
  const double sg = backward ? -1.0 : 1.0;  // conj r: imaginary parts negated
  // (cos j alpha - 1, sin j alpha) for j = 1 ... L.
  double cj[5] = {0, cm, c2m, 0, 0}, sj[5] = {0, s1, s2, 0, 0};
  if constexpr (L == 4) {
    cj[3] = c2m + cm + c2m * cm - s2 * s1;
    sj[3] = s2 + s1 + s2 * cm + s1 * c2m;
    cj[4] = -2 * s2 * s2;
    sj[4] = 2 * s2 * (1 + c2m);
  }
  const double st = 2 * sj[L] * sg;
  const V step = wide_lanes<V>(st, -st);  // -2 i sin(L alpha) r = 2 sin(L alpha) (r.i, -r.r)
  const V half = wide_lanes<V>(0.5, 0);
  auto cx = [&](double re, double im) { return C2{re, sg * im}; };
  // r(K) (rr, ri) turned by j alpha, less r(K).
  auto turn = [&](double rr, double ri, int j) {
    const double c = cj[j < 0 ? -j : j], s = j < 0 ? -sj[-j] : sj[j];
    return cx(rr * c - ri * s, rr * s + ri * c);
  };
  // Block from K: base R = r(K); prev = (r(K), ..., r(K+L-1)) - R,
  // cur = (r(K-L), ..., r(K-1)) - R.
  struct Run {
    V wbase, kc, prev, cur;
  };
  auto start = [&](int kb) {
    double rr = -0.5, ri = 0;  // r(n/4)
    if (kb != n / 4) {
      const C2 t = sincos_pi(2.0 * kb / n);  // angle 2 pi K/n
      rr = -0.5 * t[1];
      ri = 0.5 * t[0];
    }
    const C2 r0 = cx(rr, ri);
    Run r;
    V base;
    for (int j = 0; j < L; ++j) {
      const C2 p = j == 0 ? C2{0, 0} : turn(rr, ri, j), c = turn(rr, ri, j - L);
      base[2 * j] = r0[0];
      base[2 * j + 1] = r0[1];
      r.prev[2 * j] = p[0];
      r.prev[2 * j + 1] = p[1];
      r.cur[2 * j] = c[0];
      r.cur[2 * j + 1] = c[1];
    }
    r.wbase = base + half;
    r.kc = cx_swap(base) * step;
    return r;
  };
  // The step at k with W = wbase + cur; then the registers move L pairs on.
  auto step_at = [&](Run & r, int k) __attribute__((always_inline)) {
    pair(2 * (k - L + 1), n - 2 * k, r.wbase + r.cur);
    const V next = cx_fmadd(cx_swap(r.cur), step, r.prev + r.kc);
    r.prev = r.cur;
    r.cur = next;
  };
  // A block's steps from k down while k - L + 1 >= kend, two a turn (so the
  // registers need no moves between steps).
  auto steps_from = [&](Run & r, int k, int kend) __attribute__((always_inline)) {
    for (; k - 2 * L + 1 >= kend; k -= 2 * L) {
      step_at(r, k);
      step_at(r, k - L);
    }
    if (k - L + 1 >= kend) step_at(r, k);
  };
  // After the last block's steps, cur = (r(0), ..., r(L-1)) - R: pairs 2 and
  // 3 with the upper half (four values a register), then pair 1.
  auto last_pairs = [&](const Run& r) {
    const V w = r.wbase + r.cur;
    if constexpr (L == 4) pair(4, n - 6, cx_upper(w));
    pair1(2, n - 2, w[2], w[3]);
  };
  // Blocks of 128 pairs, but of 64 at n = 512 with four values a register: a
  // single block there turns the registers through the whole quarter turn,
  // each of the 32 steps taken with the rounded sin(4 alpha), and the
  // differences from the base grow as large as the base; the drift reached
  // 2.6 eps in the twiddles, twice that of two blocks of 64.
  const int blk = L == 4 && n == 512 ? 64 : 128;
  int kb = n / 4;
  for (;;) {
    const int kend = kb - blk > 2 ? kb - blk : 2;
    const int klast = L == 4 && kend == 2 ? 4 : kend;  // the last block's steps end above pairs 2, 3
    Run ra = start(kb);
    if (kend == 2) {
      steps_from(ra, kb - 1, klast);
      last_pairs(ra);
      return;
    }
    const int kend2 = kend - blk > 2 ? kend - blk : 2;
    const int klast2 = L == 4 && kend2 == 2 ? 4 : kend2;
    Run rb = start(kend);
    int k = kb - 1, k2 = kend - 1;
    for (; k2 - L + 1 >= klast2; k -= L, k2 -= L) {
      step_at(ra, k);
      step_at(rb, k2);
    }
    steps_from(ra, k, kend);
    if (kend2 == 2) {
      last_pairs(rb);
      return;
    }
    kb = kend2;
  }
}

template <class V, bool backward>
void wide_pair_pass(int n, double* a) {
  wide_pair_walk<V, backward>(
      n, [a](int p, int q, auto w) __attribute__((always_inline)) {
        real_pair2<decltype(w)>(a, p, q, cx_factor(w));
      },
      [a](int p, int q, double wr, double wi) { real_pair(a, p, q, wr, wi); });
}

// ---- Product passes (fft/real_conv.cpp) ----
//
// The product pass of fft/pair_pass_body.h on the forward walk: the backward
// pass's twiddles are the conjugates of its W exactly, so every value meets the
// same doubles as in the separate wide passes.
template <class V, RealConvKind kind>
void wide_conv_pass(int n, double* a, const double* b) {
  assert(n >= 2 && (n & (n - 1)) == 0);
  real_conv_ends<kind>(n, a, b);
  if (n < 8) return;
  wide_pair_walk<V, false>(
      n,
      [=](int p, int q, auto w) __attribute__((always_inline)) {
        using W = decltype(w);
        W zp = cx_load_as<W>(a + p), zq = cx_reverse(cx_load_as<W>(a + q)), up = zp, uq = zq;
        if constexpr (kind != REAL_CONV_SQUARE) {
          up = cx_load_as<W>(b + p);
          uq = cx_reverse(cx_load_as<W>(b + q));
        }
        real_conv_turn<kind>(&zp, &zq, up, uq, cx_factor(w), cx_factor(cx_conj(w)));
        cx_store(a + p, zp);
        cx_store(a + q, cx_reverse(zq));
      },
      [a, b](int p, int q, double wr, double wi) { real_conv_pair<kind>(a, b, p, q, wr, wi); });
}

}  // namespace
