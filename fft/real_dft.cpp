// SPDX-License-Identifier: MIT
// Real DFT of n doubles through a complex transform of n/2 points.
//
// The n reals are read as L = n/2 complex values z[m] = a[2m] + i a[2m+1].
// With Z = the complex transform of z, E[k] = (Z[k] + conj Z[L-k])/2 is the
// transform of the even samples and O[k] = (Z[k] - conj Z[L-k])/(2i) that of
// the odd ones, and the real spectrum is X[k] = E[k] + e^{2 pi i k/n} O[k].
// Written around x = Z[k] - conj Z[L-k] this is
//
//   X[k]   = Z[k]   - w(k) x,          w(k) = (1 - sin t + i cos t)/2,
//   X[L-k] = Z[L-k] + conj(w(k) x),    t = 2 pi k/n,
//
// so one pass over the mirrored pairs (k, L-k), 1 <= k < n/4, turns Z into the
// packed half spectrum; the backward pass is the same with conj w(k).
//
//   a: | R0 Rn/2 | R1 I1 | ... | Rn/4 In/4 | ... | Rn/2-1 In/2-1 |
//                  ^ pair k at 2k ->   middle  <- its mirror at n-2k
//
// The twiddles w(k) come from the two-term recurrence
//   w(k-1) = w(k+1) - 2 i sin(2 pi/n) (w(k) - 1/2),
// carried in two values D and E for odd and even distance from the block start
// and restarted from the library sine and cosine every 128 pairs.

#include "fft/fft.h"

#include "fft/complex2.h"
#include "fft/cpu_tier.h"
#include "fft/fft_internal.h"
#include "fft/pair_pass_body.h"

#include <cassert>

void real_post_forward(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  real_pair_pass<C2, false>(n, a);
}

void real_pre_backward(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  real_pair_pass<C2, true>(n, a);
}

namespace {

// real_dft on one code path: its complex transforms and pair passes.
template <void (*cfwd)(int, double*), void (*post)(int, double*), void (*pre)(int, double*),
          void (*cbwd)(int, double*)>
void real_dft_on(int n, int sign, double* a) {
  if (sign >= 0) {
    if (n > 4) {
      cfwd(n, a);
      post(n, a);
    } else if (n == 4) {
      cfwd(4, a);
    }
    // Z[0] = R0 + Rn/2 + i (R0 - Rn/2) in the complex view: fold it apart.
    double t = a[0] - a[1];
    a[0] += a[1];
    a[1] = t;
  } else {
    a[1] = 0.5 * (a[0] - a[1]);
    a[0] -= a[1];
    if (n > 4) {
      pre(n, a);
      cbwd(n, a);
    } else if (n == 4) {
      cbwd(4, a);
    }
  }
}

}  // namespace

void real_dft(int n, int sign, double* a) {
  assert(n >= 2 && n <= REAL_DFT_MAX && (n & (n - 1)) == 0);
  cpu_tier_run([&]<CpuTier t>() {
    if constexpr (t == CPU_TIER_AVX512)
      real_dft_on<cfft_forward_avx512, real_post_forward_avx512, real_pre_backward_avx512, cfft_backward_avx512>(
          n, sign, a);
    else if constexpr (t == CPU_TIER_AVX2)
      real_dft_on<cfft_forward_avx2, real_post_forward_avx2, real_pre_backward_avx2, cfft_backward_avx2>(n, sign, a);
    else
      real_dft_on<cfft_forward, real_post_forward, real_pre_backward, cfft_backward>(n, sign, a);
  });
}

void real_dft_upper(int n, double* a) {
  assert(n >= 2 && n <= REAL_DFT_MAX && (n & (n - 1)) == 0);
  if (n == 2) a[0] = 0;  // no complex transform to take it as zero
  cpu_tier_run([&]<CpuTier t>() {
    if constexpr (t == CPU_TIER_AVX512)
      real_dft_on<cfft_forward_upper_avx512, real_post_forward_avx512, real_pre_backward_avx512,
                  cfft_backward_avx512>(n, 1, a);
    else if constexpr (t == CPU_TIER_AVX2)
      real_dft_on<cfft_forward_upper_avx2, real_post_forward_avx2, real_pre_backward_avx2, cfft_backward_avx2>(
          n, 1, a);
    else
      real_dft_on<cfft_forward_upper, real_post_forward, real_pre_backward, cfft_backward>(n, 1, a);
  });
}
