// SPDX-License-Identifier: MIT
// The 16- and 8-point kernels for CPUs with AVX2: the bodies of
// fft/kernel_body.h built with -mavx2 -mfma (VEX encoding, the products by
// literal factors fused), equal to the portable kernels to rounding.

#include "fft/fft_internal.h"
#include "fft/kernel_body.h"

void cfft_kernel16_plain_avx2(double* a) { kernel16_plain_body(a); }
void cfft_kernel16_shifted_avx2(double* a) { kernel16_shifted_body(a); }
void cfft_kernel8_plain_avx2(double* a) { kernel8_plain_body(a); }
void cfft_kernel8_shifted_avx2(double* a) { kernel8_shifted_body(a); }
