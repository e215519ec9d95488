// SPDX-License-Identifier: MIT
// The accuracy table's reference: FFTW's quad-precision r2c and c2r, mapped to
// real_dft's layout and signs.
//
// FFTW's r2c gives X[k] = sum_j a[j] e^{-2 pi i jk/n}, so R[k] = Re X[k] and
// I[k] = -Im X[k].  Its c2r gives a[j] = sum_k X[k] e^{+2 pi i jk/n} over the
// whole Hermitian spectrum, = X[0] + (-1)^j X[n/2] + 2 sum_{0<k<n/2} Re(X[k]
// e^{+i t}); with X[0] = R[0]/2, X[n/2] = R[n/2]/2 and X[k] = (R[k] - i I[k])/2
// this is real_dft's backward transform.  The halvings are exact.
//
// fftw3.h declares the fftwq_* interface only for GCC; the few calls used
// here are declared again for other compilers (an identical redeclaration
// under GCC would be harmless too).

#include "bench/fft/quad_reference.h"

#include <fftw3.h>

#include <vector>

#ifndef __GNUC__
#error "the quad-precision reference needs __float128 (GCC or Clang)"
#endif
#if defined(__clang__)
extern "C" {
typedef __float128 fftwq_complex[2];
typedef struct fftwq_plan_s* fftwq_plan;
fftwq_plan fftwq_plan_dft_r2c_1d(int n, __float128* in, fftwq_complex* out, unsigned flags);
fftwq_plan fftwq_plan_dft_c2r_1d(int n, fftwq_complex* in, __float128* out, unsigned flags);
void fftwq_execute(const fftwq_plan p);
void fftwq_destroy_plan(fftwq_plan p);
}
#endif

void quad_real_forward(int n, const double* in, long double* out) {
  std::vector<__float128> x(n);
  std::vector<fftwq_complex> y(n / 2 + 1);
  fftwq_plan p = fftwq_plan_dft_r2c_1d(n, x.data(), y.data(), FFTW_ESTIMATE);
  for (int j = 0; j < n; ++j) x[j] = in[j];
  fftwq_execute(p);
  fftwq_destroy_plan(p);
  out[0] = static_cast<long double>(y[0][0]);
  out[1] = static_cast<long double>(y[n / 2][0]);
  for (int k = 1; k < n / 2; ++k) {
    out[2 * k] = static_cast<long double>(y[k][0]);
    out[2 * k + 1] = static_cast<long double>(-y[k][1]);
  }
}

void quad_real_backward(int n, const double* in, long double* out) {
  std::vector<fftwq_complex> x(n / 2 + 1);
  std::vector<__float128> y(n);
  fftwq_plan p = fftwq_plan_dft_c2r_1d(n, x.data(), y.data(), FFTW_ESTIMATE);
  const __float128 half = 0.5;
  x[0][0] = half * in[0];
  x[0][1] = 0;
  x[n / 2][0] = half * in[1];
  x[n / 2][1] = 0;
  for (int k = 1; k < n / 2; ++k) {
    x[k][0] = half * in[2 * k];
    x[k][1] = -half * in[2 * k + 1];
  }
  fftwq_execute(p);
  fftwq_destroy_plan(p);
  for (int j = 0; j < n; ++j) out[j] = static_cast<long double>(y[j]);
}
