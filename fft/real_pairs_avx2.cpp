// The real DFT's pair passes for CPUs with AVX2: the body of
// fft/pair_pass_body.h with two complex values per 256-bit register.  Built
// with -mavx2 -mfma and called only when the CPU has AVX2 and FMA; equal to
// the portable passes to rounding (products and recurrence steps fused).

#include "fft/complex4.h"
#include "fft/fft_internal.h"
#include "fft/pair_pass_body.h"

#include <cassert>

void real_post_forward_avx2(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  real_pair_pass<C4, false>(n, a);
}

void real_pre_backward_avx2(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  real_pair_pass<C4, true>(n, a);
}
