// SPDX-License-Identifier: MIT
// Test-only builds of the program with one value of one backward transform
// disturbed, as a hardware fault would: the program links with --wrap for
// real_dft(int, int, double*) and the convolutions of fft/real_conv.h (each
// ends in one backward transform), and these wrappers add KXPI_FAULT_DELTA (in
// units of the scaled convolution) to index 7n/8 of the first backward
// transform of 1024 or more points.  That index is always a product place:
// the factors of a product at length n have more than n/4 places between them.
// The wrappers themselves: tests/support/backward_wraps.h.

#ifndef KXPI_FAULT_DELTA
#error "KXPI_FAULT_DELTA must give the disturbance"
#endif

#include <atomic>

namespace {

// After a backward transform of n doubles into a.  Once in the process,
// whichever of the computations running at once gets there first.
std::atomic<bool> done{false};
void disturb_backward(int n, double* a) {
  if (n >= 1024 && !done.exchange(true)) a[n - n / 8] += KXPI_FAULT_DELTA * (n / 2);
}

}  // namespace

#include "tests/support/backward_wraps.h"
