// SPDX-License-Identifier: MIT
// Exact products of ExactNums: dispatch and the one-transform product.
//
// la + lb < 150 goes to the schoolbook columns.  Otherwise the shorter factor
// (of s limbs) fixes the transform length N, the smallest power of two
// >= 2s + 1.  If the longer factor fits a transform of that length (at most
// N/2 - 1 limbs) both are transformed once; if not, it is cut into blocks of
// N/2 - 1 limbs against the stored transform of the shorter one.  On equal
// lengths the second argument is taken as the longer one.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "fft/real_conv.h"

void exact_mul(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch) {
  const int la = a[0], lb = b[0];
  assert(la >= 1 && lb >= 1);
  assert(same_or_separate(dst, sizeof(ExactNum) * (la + lb + 1), a, sizeof(ExactNum) * (la + 1)) &&
         same_or_separate(dst, sizeof(ExactNum) * (la + lb + 1), b, sizeof(ExactNum) * (lb + 1)));
  if (la + lb < SCHOOL_MAX) {
    exact_mul_school(a, b, dst, scratch);
    return;
  }
  const ExactNum* lng = b;
  const ExactNum* sht = a;
  if (la > lb) {
    lng = a;
    sht = b;
  }
  const int N = transform_length(2 * sht[0] + 1);
  if (lng[0] > N / 2 - 1)
    exact_mul_fft_blocked(lng, sht, dst, scratch, N);
  else
    exact_mul_fft(lng, sht, dst, scratch);
}

// ---- one transform of each factor ----

void exact_mul_fft(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch) {
  const int la = a[0], lb = b[0];
  assert(la >= lb && lb >= 1);
  const int N = transform_length(2 * la + 1);
  assert(2 * N + 8 <= FFT_SCRATCH_DOUBLES);
  double* work = scratch;
  double* op = scratch + N + 4;

  transform_place32_upper(work, N, a + 1, la);
  work[N] = work[N + 1] = work[N + 2] = work[N + 3] = 0;
  transform_place32_upper(op, N, b + 1, lb);
  real_conv_mul_upper(N, work, op);
  exact_mul_fft_round(work, la + lb, dst, N);
}

void exact_mul_fft_against(const ExactNum* a, int lb, const double* spectrum, ExactNum* dst, double* scratch,
                           int N) {
  const int la = a[0];
  assert(la >= 1 && lb >= 1 && la <= N / 2 - 1 && lb <= N / 2 - 1);
  assert(2 * N + 8 <= FFT_SCRATCH_DOUBLES);
  double* work = scratch;

  transform_place32_upper(work, N, a + 1, la);
  work[N] = work[N + 1] = work[N + 2] = work[N + 3] = 0;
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
