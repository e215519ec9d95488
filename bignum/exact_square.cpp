// SPDX-License-Identifier: MIT
// Exact square of an ExactNum, kept to its leading count places.
//
// The square of the first a limbs has 2a places (place 1 the carry out).  Only
// places 1 ... count are stored.  The places after them, count+1 ... 2a, are
// rounded and carried in full, their values dropped (a run into the operand
// area, which a square does not use), so that the kept places are exactly the
// leading ones of the square: a carry from the far places can turn the top
// place from 0 to 1.  Place count+1 is kept as the tail limb for the case
// where the leading place is zero and the record moves up by one limb (with
// count = 2a it is index N - 1, a zero).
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
  assert(N + SPECTRUM_PAD + (2 * a + 1) / 2 <= FFT_SCRATCH_DOUBLES);
  double* work = scratch;

  transform_place32_upper(work, N, src + 1, a);
  transform_clear_pad(work, N);
  real_conv_square_upper(N, work);

  const double* w = transform_places(work, N, 2 * a);
  const double scale = 2.0 / N;
  int64_t carry = 0;
  // From place 2a + 1, index N - 1, which receives no product term: a value
  // there away from 0 shows a faulty transform to the check.
  if (count + 2 <= 2 * a + 1) {
    int32_t* dropped = reinterpret_cast<int32_t*>(work + N + SPECTRUM_PAD) - (count + 2);  // [p] for place p
    carry = exact_round_run(w, scale, 0, dropped, 2 * a + 1, count + 2);
  }
  double worst = 0;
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
