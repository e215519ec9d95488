// SPDX-License-Identifier: MIT
// Exact square of an ExactNum, kept to count places after four guard places.
//
// The square of the first a limbs has 2a places (place 1 the carry out).  Only
// places 1 ... count are stored; places count+1 ... count+4 are rounded for the
// carry they pass on, and place count+1 is kept as the tail limb for the case
// where the leading place is zero and the record moves up by one limb.  With
// count = 2a the guard places fall on index N-1 and the zero pad, so the result
// is the exact square.
#include <cassert>
#include <cstring>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "fft/real_conv.h"

void exact_square(const ExactNum* src, ExactNum* dst, int a, int count, double* scratch) {
  const int32_t len = src[0];
  assert(a >= 1 && a <= len && count >= 1 && count <= 2 * a);
  assert(same_or_separate(dst, sizeof(ExactNum) * (count + 1), src, sizeof(ExactNum) * (len + 1)));
  const int N = transform_length(2 * a + 1);
  assert(N + 4 <= FFT_SCRATCH_DOUBLES);
  double* work = scratch;

  transform_place32_upper(work, N, src + 1, a);
  work[N] = work[N + 1] = work[N + 2] = work[N + 3] = 0;
  real_conv_square_upper(N, work);

  const double* w = transform_places(work, N, 2 * a);
  const double scale = 2.0 / N;
  int64_t carry = 0;
  double worst = 0;
  for (int k = count + 4; k > count + 1; --k) exact_round_place(w[k] * scale, &carry, &worst);
  const int32_t tail = exact_round_place(w[count + 1] * scale, &carry, &worst);
  transform_round_check(worst);
  [[maybe_unused]] const int64_t top = exact_round_run(w, scale, carry, dst, count, 1);
  assert(top == 0);

  dst[0] = 2 * len;
  if (dst[1] == 0) {
    dst[0] -= 1;
    std::memmove(dst + 1, dst + 2, sizeof(ExactNum) * (count - 1));
    if (count < 2 * a) dst[count] = tail;
  }
}
