// SPDX-License-Identifier: MIT
// Truncated square of a TruncNum, kept to count limbs after four guard limbs.
//
// Whether the square's leading place is zero is decided from src's leading
// limb before rounding: (limb 1 + f)^2 with 0 <= f < 1 reaches the base 10000
// exactly when limb 1 >= 100.  With d = 1 for a zero leading place, limb j of
// dst is product place j + d.  The guard limbs count+1 ... count+4 reach at
// most index N+3, the end of the zero pad.
#include <cassert>

#include "bignum/bignum_internal.h"
#include "bignum/transform.h"
#include "fft/real_conv.h"

void trunc_square_fft(const TruncNum* src, TruncNum* dst, int a, int count, double* scratch) {
  assert(a >= 1 && count >= 1 && count <= 2 * a);
  assert(same_or_separate(dst, sizeof(TruncNum) * (count + 2), src, sizeof(TruncNum) * (a + 2)));
  const int32_t len = trunc_len_get(src);
  const int d = trunc_limbs_at(src)[1] < 100 ? 1 : 0;
  const int N = transform_length(2 * a + 1);
  assert(N + 4 <= FFT_SCRATCH_DOUBLES);
  double* work = scratch;

  transform_place16_upper(work, N, trunc_limbs_at(src) + 1, a);
  work[N] = work[N + 1] = work[N + 2] = work[N + 3] = 0;
  real_conv_square_upper(N, work);

  // Limb j of dst at w[j] and out[j].  With count = 2a and d = 1 limb count
  // would be the zero from beyond the square: it is rounded but not stored.
  const double* w = transform_places(work, N, 2 * a) + d;
  TruncNum* out = trunc_limbs_at(dst);
  const int stored = (d == 1 && count == 2 * a) ? count - 1 : count;
  const double scale = 2.0 / N;
  int64_t carry = 0;
  double worst = 0;
  for (int j = count + 4; j > stored; --j) trunc_round_place(w[j] * scale, &carry, &worst);
  transform_round_check(worst);
  // With d = 1 the place before limb 1 is the square's zero top place.
  [[maybe_unused]] const int64_t top = trunc_round_run(w, scale, carry, out, stored, 1);
  assert(top == 0);
  trunc_len_set(dst, 2 * len - d);
}
