// SPDX-License-Identifier: MIT
// The one-transform exact product: both factors transformed at length N (the
// longer one's, smallest power of two >= 2 la + 1), or a factor against a
// spectrum already formed; then the rounding and carry of its places.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "fft/real_conv.h"

void exact_mul_fft(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch) {
  const int la = a[0], lb = b[0];
  assert(la >= lb && lb >= 1);
  const int N = transform_length(2 * la + 1);
  assert(2 * (N + SPECTRUM_PAD) <= FFT_SCRATCH_DOUBLES);
  double* work = scratch;
  double* op = scratch + N + SPECTRUM_PAD;

  transform_place32_upper(work, N, a + 1, la);
  transform_clear_pad(work, N);
  transform_place32_upper(op, N, b + 1, lb);
  real_conv_mul_upper(N, work, op);
  exact_mul_fft_round(work, la + lb, dst, N);
}

void exact_mul_fft_against(const ExactNum* a, int lb, const double* spectrum, ExactNum* dst, double* scratch,
                           int N) {
  const int la = a[0];
  assert(la >= 1 && lb >= 1 && la <= N / 2 - 1 && lb <= N / 2 - 1);
  assert(2 * (N + SPECTRUM_PAD) <= FFT_SCRATCH_DOUBLES);
  double* work = scratch;

  transform_place32_upper(work, N, a + 1, la);
  transform_clear_pad(work, N);
  real_conv_mul_spectrum_upper(N, work, spectrum);
  exact_mul_fft_round(work, la + lb, dst, N);
}

void exact_mul_fft_round(const double* work, int n, ExactNum* dst, int N) {
  // The carry out of place 1 is zero for every product inside the precision
  // limit and is dropped.
  const double* w = transform_places(work, N, n);
  const double scale = 2.0 / N;
  [[maybe_unused]] const int64_t top = exact_round_run(w, scale, 0, dst, n, 1);
  assert(top == 0);

  if (dst[1] == 0) {
    std::memmove(dst + 1, dst + 2, sizeof(ExactNum) * (n - 1));
    dst[0] = n - 1;
  } else {
    dst[0] = n;
  }
}
