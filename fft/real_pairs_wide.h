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
// The pairs k - 1 and k of a step share one register, and so do their
// twiddles: W = (r(k-1), r(k)), r(k) = w(k) - 1/2 = (-sin t, cos t)/2 the
// rotating part (t = 2 pi k/n).  Registers two pairs apart follow the same
// identity as D and E, at twice the angle:
//   r(k-2) = r(k+2) - 2 i sin(2 alpha) r(k),  alpha = 2 pi/n,
// so W_next = W_prev - 2 i sin(2 alpha) W: one lane swap and one fused
// multiply-add per two pairs, with no scalar chain between them.  As in the
// portable walk the registers are carried as differences from the block's base
// R = (r(K), r(K)), which the identity advances just the same (the step takes
// the rotating values R + difference), so the twiddles do not drift.  The
// backward pass carries conj r, which follows the same identity with the sign
// of the step turned: every value it carries is the exact conjugate of the
// forward one (sign changes are exact, and a fused multiply-add of negated
// operands is the negated one).  Restarts from the library every 128 pairs, as
// in the portable walk (so no register is advanced more than 64 times).
//
// Each step waits for the last one's register (a lane swap and a fused
// multiply-add, 5 cycles or so), about as long as the step's own work takes,
// so two consecutive blocks go side by side, one step of each per loop turn,
// as in the portable walk: the same twiddles and pairs, two independent
// chains.  The second block is never longer than the first.
//
// pair2(p, q, W) is called for the registers of pairs k - 1, k at p = 2k - 2
// and their mirrors at q = n - 2k, W = (w(k-1), w(k)) (conjugated backward);
// pair1(p, q, wr, wi) for pair 1 at the end.  n >= 8.
template <bool backward, class Pair2, class Pair1>
inline void wide_pair_walk(int n, Pair2 pair2, Pair1 pair1) {
  const C2 hw = sincos_pi(1.0 / n);  // h = pi/n
  const double sin_h = hw[1], cos_h = hw[0];
  const double cm = -2 * sin_h * sin_h;     // cos alpha - 1
  const double s1 = 2 * sin_h * cos_h;      // sin alpha
  const double c2m = -2 * s1 * s1;          // cos 2 alpha - 1
  const double s2 = 2 * s1 * (1 + cm);      // sin 2 alpha
  const double sg = backward ? -1.0 : 1.0;  // conj r: imaginary parts negated
  const double st = 2 * s2 * sg;
  const C4 step = {st, -st, st, -st};       // -2 i sin(2 alpha) r = 2 sin(2 alpha) (r.i, -r.r)
  const C4 half = {0.5, 0, 0.5, 0};
  auto cx = [&](double re, double im) { return C2{re, sg * im}; };
  // r(K) (rr, ri) turned by an angle with (cos - 1, sin) = (c, s), less r(K).
  auto turn = [&](double rr, double ri, double c, double s) { return cx(rr * c - ri * s, rr * s + ri * c); };
  // Block from K: base R = r(K); prev = (r(K), r(K+1)) - R, cur = (r(K-2), r(K-1)) - R.
  struct Run {
    C4 wbase, kc, prev, cur;
  };
  auto start = [&](int kb) {
    double rr = -0.5, ri = 0;  // r(n/4)
    if (kb != n / 4) {
      const C2 t = sincos_pi(2.0 * kb / n);  // angle 2 pi K/n
      rr = -0.5 * t[1];
      ri = 0.5 * t[0];
    }
    const C2 r0 = cx(rr, ri);
    const C4 base = cx_pack_as<C4>(r0, r0);
    return Run{base + half, cx_swap(base) * step, cx_pack_as<C4>(C2{0, 0}, turn(rr, ri, cm, s1)),
               cx_pack_as<C4>(turn(rr, ri, c2m, -s2), turn(rr, ri, cm, -s1))};
  };
  // The step at k with W = wbase + cur; then the registers move two pairs on.
  auto step_at = [&](Run & r, int k) __attribute__((always_inline)) {
    pair2(2 * k - 2, n - 2 * k, r.wbase + r.cur);
    const C4 next = (C4)_mm256_fmadd_pd((__m256d)cx_swap(r.cur), (__m256d)step, (__m256d)(r.prev + r.kc));
    r.prev = r.cur;
    r.cur = next;
  };
  // A block's steps from k down while k - 1 >= kend, two a turn (so the
  // registers need no moves between steps).
  auto steps_from = [&](Run & r, int k, int kend) __attribute__((always_inline)) {
    for (; k - 3 >= kend; k -= 4) {
      step_at(r, k);
      step_at(r, k - 2);
    }
    if (k - 1 >= kend) step_at(r, k);
  };
  // After a block's last step, cur = (r(0), r(1)) - R: pair 1 with the high value.
  auto last_pair = [&](const Run& r) {
    const C4 w = r.wbase + r.cur;
    pair1(2, n - 2, w[2], w[3]);
  };
  int kb = n / 4;
  for (;;) {
    const int kend = kb - 128 > 2 ? kb - 128 : 2;
    Run ra = start(kb);
    if (kend == 2) {
      steps_from(ra, kb - 1, kend);
      last_pair(ra);
      return;
    }
    const int kend2 = kend - 128 > 2 ? kend - 128 : 2;
    Run rb = start(kend);
    int k = kb - 1, k2 = kend - 1;
    for (; k2 - 1 >= kend2; k -= 2, k2 -= 2) {
      step_at(ra, k);
      step_at(rb, k2);
    }
    steps_from(ra, k, kend);
    if (kend2 == 2) {
      last_pair(rb);
      return;
    }
    kb = kend2;
  }
}

template <bool backward>
void wide_pair_pass(int n, double* a) {
  wide_pair_walk<backward>(
      n, [a](int p, int q, C4 w) __attribute__((always_inline)) { real_pair2<C4>(a, p, q, cx_factor(w)); },
      [a](int p, int q, double wr, double wi) { real_pair(a, p, q, wr, wi); });
}

// ---- Product passes (fft/real_conv.cpp) ----
//
// The product pass of fft/pair_pass_body.h on the forward walk: the backward
// pass's twiddles are the conjugates of its W exactly, so every value meets the
// same doubles as in the separate wide passes.
template <RealConvKind kind>
void wide_conv_pass(int n, double* a, const double* b) {
  assert(n >= 2 && (n & (n - 1)) == 0);
  real_conv_ends<kind>(n, a, b);
  if (n < 8) return;
  wide_pair_walk<false>(
      n,
      [=](int p, int q, C4 w) __attribute__((always_inline)) {
        C4 zp = cx_load_as<C4>(a + p), zq = cx_reverse(cx_load_as<C4>(a + q)), up = zp, uq = zq;
        if constexpr (kind != REAL_CONV_SQUARE) {
          up = cx_load_as<C4>(b + p);
          uq = cx_reverse(cx_load_as<C4>(b + q));
        }
        real_conv_turn<kind>(&zp, &zq, up, uq, cx_factor(w), cx_factor(cx_conj(w)));
        cx_store(a + p, zp);
        cx_store(a + q, cx_reverse(zq));
      },
      [a, b](int p, int q, double wr, double wi) { real_conv_pair<kind>(a, b, p, q, wr, wi); });
}

}  // namespace
