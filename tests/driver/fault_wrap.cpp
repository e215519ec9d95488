// SPDX-License-Identifier: MIT
// Test-only builds of the program with one value of one backward transform
// disturbed, as a hardware fault would: the program links with --wrap for
// real_dft(int, int, double*) and the convolutions of fft/real_conv.h (each
// ends in one backward transform), and these wrappers add KXPI_FAULT_DELTA (in
// units of the scaled convolution) to index 7n/8 of the first backward
// transform of 1024 or more points.  That index is always a product place:
// the factors of a product at length n have more than n/4 places between them.
#include <type_traits>

#include "fft/fft.h"
#include "fft/real_conv.h"

#ifndef KXPI_FAULT_DELTA
#error "KXPI_FAULT_DELTA must give the disturbance"
#endif

static_assert(std::is_same_v<decltype(&real_dft), void (*)(int, int, double*)> &&
                  std::is_same_v<decltype(&real_conv_mul), void (*)(int, double*, double*)> &&
                  std::is_same_v<decltype(&real_conv_mul_spectrum), void (*)(int, double*, const double*)> &&
                  std::is_same_v<decltype(&real_conv_square), void (*)(int, double*)>,
              "the --wrap options of KXPI_WRAP_REAL_DFT in tests/CMakeLists.txt name these functions");

namespace {

// After a backward transform of n doubles into a.
void disturb_backward(int n, double* a) {
  static bool done = false;
  if (n >= 1024 && !done) {
    done = true;
    a[n - n / 8] += KXPI_FAULT_DELTA * (n / 2);
  }
}

}  // namespace

extern "C" void __real__Z8real_dftiiPd(int n, int sign, double* a);
extern "C" void __wrap__Z8real_dftiiPd(int n, int sign, double* a) {
  __real__Z8real_dftiiPd(n, sign, a);
  if (sign < 0) disturb_backward(n, a);
}
extern "C" void __real__Z13real_conv_muliPdS_(int n, double* a, double* b);
extern "C" void __wrap__Z13real_conv_muliPdS_(int n, double* a, double* b) {
  __real__Z13real_conv_muliPdS_(n, a, b);
  disturb_backward(n, a);
}
extern "C" void __real__Z22real_conv_mul_spectrumiPdPKd(int n, double* a, const double* s);
extern "C" void __wrap__Z22real_conv_mul_spectrumiPdPKd(int n, double* a, const double* s) {
  __real__Z22real_conv_mul_spectrumiPdPKd(n, a, s);
  disturb_backward(n, a);
}
extern "C" void __real__Z16real_conv_squareiPd(int n, double* a);
extern "C" void __wrap__Z16real_conv_squareiPd(int n, double* a) {
  __real__Z16real_conv_squareiPd(n, a);
  disturb_backward(n, a);
}
