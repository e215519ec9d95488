// SPDX-License-Identifier: MIT
// The --wrap wrappers of every entry that ends in a backward transform, for
// test builds linked with KXPI_WRAP_REAL_DFT (tests/CMakeLists.txt):
// real_dft(int, int, double*) backward and the convolutions of
// fft/real_conv.h, the _upper forms among them.  Each runs the real entry,
// then disturb_backward(n, a), which the including file defines before it
// includes this header.  A new entry that ends in a backward transform goes
// here and into KXPI_WRAP_REAL_DFT.
#pragma once
#include <type_traits>

#include "fft/fft.h"
#include "fft/real_conv.h"

static_assert(std::is_same_v<decltype(&real_dft), void (*)(int, int, double*)> &&
                  std::is_same_v<decltype(&real_conv_mul), void (*)(int, double*, double*)> &&
                  std::is_same_v<decltype(&real_conv_mul_upper), void (*)(int, double*, double*)> &&
                  std::is_same_v<decltype(&real_conv_mul_spectrum), void (*)(int, double*, const double*)> &&
                  std::is_same_v<decltype(&real_conv_mul_spectrum_upper), void (*)(int, double*, const double*)> &&
                  std::is_same_v<decltype(&real_conv_square_upper), void (*)(int, double*)>,
              "the --wrap options of KXPI_WRAP_REAL_DFT in tests/CMakeLists.txt name these functions");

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
extern "C" void __real__Z19real_conv_mul_upperiPdS_(int n, double* a, double* b);
extern "C" void __wrap__Z19real_conv_mul_upperiPdS_(int n, double* a, double* b) {
  __real__Z19real_conv_mul_upperiPdS_(n, a, b);
  disturb_backward(n, a);
}
extern "C" void __real__Z22real_conv_mul_spectrumiPdPKd(int n, double* a, const double* s);
extern "C" void __wrap__Z22real_conv_mul_spectrumiPdPKd(int n, double* a, const double* s) {
  __real__Z22real_conv_mul_spectrumiPdPKd(n, a, s);
  disturb_backward(n, a);
}
extern "C" void __real__Z28real_conv_mul_spectrum_upperiPdPKd(int n, double* a, const double* s);
extern "C" void __wrap__Z28real_conv_mul_spectrum_upperiPdPKd(int n, double* a, const double* s) {
  __real__Z28real_conv_mul_spectrum_upperiPdPKd(n, a, s);
  disturb_backward(n, a);
}
extern "C" void __real__Z22real_conv_square_upperiPd(int n, double* a);
extern "C" void __wrap__Z22real_conv_square_upperiPd(int n, double* a) {
  __real__Z22real_conv_square_upperiPd(n, a);
  disturb_backward(n, a);
}
