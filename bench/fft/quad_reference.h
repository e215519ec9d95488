// SPDX-License-Identifier: MIT
// Quad-precision real transforms (FFTW's fftwq_* r2c and c2r), the reference of
// the accuracy table.  Benchmark only.  Results are returned as long double,
// which holds them to far below the double errors being measured.
#pragma once

// out[0 .. n) := the packed half spectrum of the n reals in, as real_dft(n, +1)
// defines it (R[0], R[n/2], then R[k], I[k] with a plus sign in the exponent).
void quad_real_forward(int n, const double* in, long double* out);
// out[0 .. n) := real_dft(n, -1) of the packed spectrum in (unscaled).
void quad_real_backward(int n, const double* in, long double* out);
