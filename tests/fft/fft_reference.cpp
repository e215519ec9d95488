// SPDX-License-Identifier: MIT
#include "tests/fft/fft_reference.h"

#include <cmath>
#include <cstring>

namespace {
// Builds expected transform values by direct O(M^2) summation over tables of roots, and measures
// how far a computed result lies from them. The complex results are interleaved re, im pairs in
// natural order, so a caller checking a routine that leaves bit-reversed output passes them
// through ref_bitrev_order first. Guarded holds the block under test between two runs of kPattern,
// which the caller checks after the routine has run.
constexpr long double kPiL = 3.141592653589793238462643383279502884L;
constexpr double kPattern = -7.0e300;  // no transform of test data comes near this
}  // namespace

// Bit b moves to bits - 1 - b, so ref_rev(6, 3) turns 110 into 011 = 3. Bits of p at or above
// `bits` are dropped.
unsigned ref_rev(unsigned p, int bits) {
  unsigned r = 0;
  for (int b = 0; b < bits; ++b) r |= ((p >> b) & 1u) << (bits - 1 - b);
  return r;
}

// Rounds up when n is not a power of two: 8 gives 3, 9 gives 4, and n <= 1 gives 0.
int ref_log2(int n) {
  int b = 0;
  while ((1 << b) < n) ++b;
  return b;
}

std::vector<long double> ref_cdft(const double* x, int m, int sign, int shift) {
  // Unit roots e^{i pi t/M}, t < 2M, each from the library in long double.
  std::vector<long double> c(2 * m), s(2 * m);
  for (int t = 0; t < 2 * m; ++t) {
    c[t] = cosl(kPiL * t / m);
    s[t] = sinl(kPiL * t / m);
  }
  std::vector<long double> out(2 * m);
  for (int j = 0; j < m; ++j) {
    long double re = 0, im = 0;
    const long long step = 2LL * j + shift;
    for (int k = 0; k < m; ++k) {
      // The roots repeat after 2m steps, so the exponent is reduced exactly in integers before the
      // lookup. With m = 4, shift = 1, j = k = 3: step = 7, and 21 % 8 = 5.
      const int t = static_cast<int>((k * step) % (2 * m));
      const long double wr = c[t], wi = sign * s[t];
      re += x[2 * k] * wr - x[2 * k + 1] * wi;
      im += x[2 * k] * wi + x[2 * k + 1] * wr;
    }
    out[2 * j] = re;
    out[2 * j + 1] = im;
  }
  return out;
}

std::vector<long double> ref_real_forward(int n, const double* a) {
  std::vector<long double> c(n), s(n);
  for (int t = 0; t < n; ++t) {
    c[t] = cosl(2 * kPiL * t / n);
    s[t] = sinl(2 * kPiL * t / n);
  }
  std::vector<long double> out(n);
  for (int k = 0; k <= n / 2; ++k) {
    long double re = 0, im = 0;
    for (int j = 0; j < n; ++j) {
      const int t = static_cast<int>((static_cast<long long>(j) * k) % n);
      re += a[j] * c[t];
      im += a[j] * s[t];
    }
    // For real input the terms k = 0 and k = n/2 have no imaginary part, so both real parts share
    // the first pair and the spectrum fits in n doubles.
    if (k == 0)
      out[0] = re;
    else if (k == n / 2)
      out[1] = re;
    else {
      out[2 * k] = re;
      out[2 * k + 1] = im;
    }
  }
  return out;
}

std::vector<long double> ref_real_backward(int n, const double* a) {
  std::vector<long double> c(n), s(n);
  for (int t = 0; t < n; ++t) {
    c[t] = cosl(2 * kPiL * t / n);
    s[t] = sinl(2 * kPiL * t / n);
  }
  std::vector<long double> out(n);
  for (int j = 0; j < n; ++j) {
    // The two end terms count half because each inner k also stands for its mirror n - k. Forward
    // then backward therefore multiplies by n/2.
    long double v = (static_cast<long double>(a[0]) + (j % 2 ? -1.0L : 1.0L) * a[1]) / 2;
    for (int k = 1; k < n / 2; ++k) {
      const int t = static_cast<int>((static_cast<long long>(j) * k) % n);
      v += a[2 * k] * c[t] + a[2 * k + 1] * s[t];
    }
    out[j] = v;
  }
  return out;
}

std::vector<long double> ref_bitrev_order(const std::vector<long double>& v) {
  const int m = static_cast<int>(v.size() / 2);
  const int bits = ref_log2(m);
  std::vector<long double> out(v.size());
  for (int j = 0; j < m; ++j) {
    const unsigned p = ref_rev(j, bits);
    out[2 * p] = v[2 * j];
    out[2 * p + 1] = v[2 * j + 1];
  }
  return out;
}

long double ref_max_err(const double* got, const long double* want, int count) {
  long double e = 0;
  for (int i = 0; i < count; ++i) {
    long double d = fabsl(got[i] - want[i]);
    if (!(d <= e)) e = d;  // a NaN shows as NaN
  }
  return e;
}

long double ref_max_err(const double* got, const std::vector<long double>& want) {
  return ref_max_err(got, want.data(), static_cast<int>(want.size()));
}

double ref_sum_abs(const double* a, int count) {
  double s = 0;
  for (int i = 0; i < count; ++i) s += std::fabs(a[i]);
  return s;
}

double ref_norm2(const double* a, int count) {
  long double s = 0;
  // Widening before the multiplication keeps the square itself in long double, not just the sum.
  for (int i = 0; i < count; ++i) s += static_cast<long double>(a[i]) * a[i];
  return static_cast<double>(sqrtl(s));
}

std::vector<double> ref_random(int count, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) x = u(rng);
  return v;
}

Guarded::Guarded(int count) : buf(count + 2 * kGuard, kPattern) {}

// The delegated constructor fills the whole buffer with the pattern first; the copy then replaces
// the block and leaves both guards as they were.
Guarded::Guarded(const std::vector<double>& v) : Guarded(static_cast<int>(v.size())) {
  std::memcpy(data(), v.data(), v.size() * sizeof(double));
}

bool Guarded::guards_intact() const {
  const int count = static_cast<int>(buf.size()) - 2 * kGuard;
  for (int i = 0; i < kGuard; ++i)
    if (buf[i] != kPattern || buf[kGuard + count + i] != kPattern) return false;
  return true;
}

std::vector<double> Guarded::block() const {
  return std::vector<double>(buf.begin() + kGuard, buf.end() - kGuard);
}
