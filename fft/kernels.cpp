// SPDX-License-Identifier: MIT
// Fixed-size transforms: 16, 8, 4 and 2 complex points, straight-line code.
// The 16- and 8-point kernels are in fft/kernel_body.h, here one value a register.

#include "fft/fft_internal.h"
#include "fft/kernel_body.h"

void cfft_kernel16_plain(double* a) { kernel16_plain_body<C2>(a); }
void cfft_kernel16_shifted(double* a) { kernel16_shifted_body<C2>(a); }
void cfft_kernel8_plain(double* a) { kernel8_plain_body<C2>(a); }
void cfft_kernel8_shifted(double* a) { kernel8_shifted_body<C2>(a); }

// ---- 4 and 2 points, natural order ----

void cfft_dft4_forward(double* a) {
  double a0r = a[0] + a[4], a0i = a[1] + a[5];
  double a1r = a[0] - a[4], a1i = a[1] - a[5];
  double a2r = a[2] + a[6], a2i = a[3] + a[7];
  double a3r = a[2] - a[6], a3i = a[3] - a[7];
  a[0] = a0r + a2r;
  a[1] = a0i + a2i;
  a[2] = a1r - a3i;  // a1 + i a3
  a[3] = a1i + a3r;
  a[4] = a0r - a2r;
  a[5] = a0i - a2i;
  a[6] = a1r + a3i;  // a1 - i a3
  a[7] = a1i - a3r;
}

void cfft_dft4_backward(double* a) {
  double a0r = a[0] + a[4], a0i = a[1] + a[5];
  double a1r = a[0] - a[4], a1i = a[1] - a[5];
  double a2r = a[2] + a[6], a2i = a[3] + a[7];
  double a3r = a[2] - a[6], a3i = a[3] - a[7];
  a[0] = a0r + a2r;
  a[1] = a0i + a2i;
  a[2] = a1r + a3i;  // a1 - i a3
  a[3] = a1i - a3r;
  a[4] = a0r - a2r;
  a[5] = a0i - a2i;
  a[6] = a1r - a3i;  // a1 + i a3
  a[7] = a1i + a3r;
}

void cfft_dft2(double* a) {
  double r = a[0] - a[2], i = a[1] - a[3];
  a[0] += a[2];
  a[1] += a[3];
  a[2] = r;
  a[3] = i;
}
