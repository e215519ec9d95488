// SPDX-License-Identifier: MIT
// Test-only builds of the program with one value of one backward transform
// disturbed, as a hardware fault would: the program links with --wrap for
// real_dft(int, int, double*) and this wrapper adds KXPI_FAULT_DELTA (in units
// of the scaled convolution) to index 7n/8 of the first backward transform of
// 1024 or more points.  That index is always a product place: the factors of a
// product at length n have more than n/4 places between them.
#include <type_traits>

#include "fft/fft.h"

#ifndef KXPI_FAULT_DELTA
#error "KXPI_FAULT_DELTA must give the disturbance"
#endif

static_assert(std::is_same_v<decltype(&real_dft), void (*)(int, int, double*)>,
              "the --wrap option in tests/driver/CMakeLists.txt names real_dft(int, int, double*)");

extern "C" void __real__Z8real_dftiiPd(int n, int sign, double* a);
extern "C" void __wrap__Z8real_dftiiPd(int n, int sign, double* a) {
  static bool done = false;
  __real__Z8real_dftiiPd(n, sign, a);
  if (sign < 0 && n >= 1024 && !done) {
    done = true;
    a[n - n / 8] += KXPI_FAULT_DELTA * (n / 2);
  }
}
