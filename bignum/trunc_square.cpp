// SPDX-License-Identifier: MIT
// Truncated square of a TruncNum, kept to its leading count limbs.
//
// Whether the square's leading place is zero is decided from src's leading
// limb before rounding: (limb 1 + f)^2 with 0 <= f < 1 reaches the base 10000
// exactly when limb 1 >= 100.  With d = 1 for a zero leading place, limb j of
// dst is product place j + d.  The places after the kept limbs, up to the
// square's last (2a), are rounded and carried in full and their values
// dropped (a run into the operand area, which a square does not use), so
// that the kept limbs are exactly the square's leading ones.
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
  assert(N + SPECTRUM_PAD + (2 * a + 5) / 4 <= FFT_SCRATCH_DOUBLES);
  double* work = scratch;

  transform_place16_upper(work, N, trunc_limbs_at(src) + 1, a);
  transform_clear_pad(work, N);
  real_conv_square_upper(N, work);

  // Limb j of dst at w[j] and out[j].  With count = 2a and d = 1 limb count
  // would be the zero from beyond the square: it is not stored.
  const double* w = transform_places(work, N, 2 * a) + d;
  TruncNum* out = trunc_limbs_at(dst);
  const int stored = (d == 1 && count == 2 * a) ? count - 1 : count;
  const double scale = 2.0 / N;
  // From place 2a + 1, index N - 1, which receives no product term: a value
  // there away from 0 shows a faulty transform to the check.
  int16_t* dropped = reinterpret_cast<int16_t*>(work + N + SPECTRUM_PAD) - (stored + 1);  // [j] for limb j
  const int64_t carry = trunc_round_run(w, scale, 0, dropped, 2 * a + 1 - d, stored + 1);
  // With d = 1 the place before limb 1 is the square's zero top place.
  [[maybe_unused]] const int64_t top = trunc_round_run(w, scale, carry, out, stored, 1);
  assert(top == 0);
  trunc_len_set(dst, 2 * len - d);
}
