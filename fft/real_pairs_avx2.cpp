// SPDX-License-Identifier: MIT
// The real DFT's pair passes for CPUs with AVX2: the pair step of
// fft/pair_pass_body.h with two complex values per 256-bit register, under a
// twiddle walk that keeps the twiddles of both pairs in one register.  Built
// with -mavx2 -mfma and called only when the CPU has AVX2 and FMA; equal to
// the portable passes to rounding (products and recurrence steps fused, the
// recurrence taken two pairs at a time).

#include "fft/complex4.h"  // the wide vocabulary, before every body

#include "fft/fft_internal.h"
#include "fft/pair_pass_body.h"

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
// multiply-add per two pairs, with no scalar chain between them.  The backward
// pass carries conj r, which follows the same identity with the sign of the
// step turned.  Restarts from the library every 128 pairs, as in the portable
// walk (so no register is advanced more than 64 times).
template <bool backward>
void wide_pair_pass(int n, double* a) {
  const double h = kPi / n;
  const double sin_h = std::sin(h), cos_h = std::cos(h);
  const double c1 = 1 - 2 * sin_h * sin_h;  // cos alpha
  const double s1 = 2 * sin_h * cos_h;      // sin alpha
  const double c2 = 1 - 2 * s1 * s1;        // cos 2 alpha
  const double s2 = 2 * s1 * c1;            // sin 2 alpha
  const double sg = backward ? -1.0 : 1.0;  // conj r: imaginary parts negated
  const double st = 2 * s2 * sg;
  const C4 step = {st, -st, st, -st};       // -2 i sin(2 alpha) r = 2 sin(2 alpha) (r.i, -r.r)
  const C4 half = {0.5, 0, 0.5, 0};
  auto cx = [&](double re, double im) { return C2{re, sg * im}; };
  // Block from K: prev = (r(K), r(K+1)), cur = (r(K-2), r(K-1)).
  int kb = n / 4;
  C4 prev = cx_pack_as<C4>(cx(-0.5, 0), cx(-0.5 * c1, -0.5 * s1));
  C4 cur = cx_pack_as<C4>(cx(-0.5 * c2, 0.5 * s2), cx(-0.5 * c1, 0.5 * s1));
  for (;;) {
    const int kend = kb - 128 > 2 ? kb - 128 : 2;
    for (int k = kb - 1; k - 1 >= kend; k -= 2) {
      real_pair2<C4>(a, 2 * k - 2, n - 2 * k, cx_factor(cur + half));
      const C4 next = (C4)_mm256_fmadd_pd((__m256d)cx_swap(cur), (__m256d)step, (__m256d)prev);
      prev = cur;
      cur = next;
    }
    if (kend == 2) break;
    kb = kend;
    const int g = 2 * kb;
    const double hs = 0.5 * std::sin(h * g), hc = 0.5 * std::cos(h * g);
    // r(K) = (-hs, hc) turned by +alpha, -alpha and -2 alpha.
    prev = cx_pack_as<C4>(cx(-hs, hc), cx(-hs * c1 - hc * s1, hc * c1 - hs * s1));
    cur = cx_pack_as<C4>(cx(-hs * c2 + hc * s2, hc * c2 + hs * s2), cx(-hs * c1 + hc * s1, hc * c1 + hs * s1));
  }
  // cur = (r(0), r(1)): pair 1 with the high value.
  const C2 w1 = C2{cur[2], cur[3]} + C2{0.5, 0};
  real_pair(a, 2, n - 2, w1[0], w1[1]);
}

}  // namespace

void real_post_forward_avx2(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  wide_pair_pass<false>(n, a);
}

void real_pre_backward_avx2(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  wide_pair_pass<true>(n, a);
}
