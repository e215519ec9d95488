// SPDX-License-Identifier: MIT
// Test references for the FFT layer, written straight from the definitions and
// evaluated in long double: naive O(M^2) transforms, bit reversal by bits, and
// guarded buffers that show a write outside a routine's block.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

// p with its low `bits` bits in reverse order.
unsigned ref_rev(unsigned p, int bits);
int ref_log2(int n);

// out[j] = sum_k x[k] e^{sign i pi k (2j + shift)/M}, j < M, M complex values of
// x (2M doubles); shift 0 gives the plain transform, 1 the shifted one.
std::vector<long double> ref_cdft(const double* x, int m, int sign, int shift);
// Packed half spectrum of n reals, as real_dft(n, +1) defines it.
std::vector<long double> ref_real_forward(int n, const double* a);
// Backward real transform of a packed spectrum, as real_dft(n, -1) defines it.
std::vector<long double> ref_real_backward(int n, const double* a);
// The same M-point transform (2M values) moved to bit-reversed order.
std::vector<long double> ref_bitrev_order(const std::vector<long double>& v);

long double ref_max_err(const double* got, const std::vector<long double>& want);
long double ref_max_err(const double* got, const long double* want, int count);
double ref_sum_abs(const double* a, int count);
double ref_norm2(const double* a, int count);

// Uniform doubles in [-1, 1).
std::vector<double> ref_random(int count, std::mt19937_64& rng);

// Buffer of `count` doubles with kGuard doubles of a fixed pattern on each side;
// data() points at the block, guards_intact() checks both sides.
struct Guarded {
  static constexpr int kGuard = 64;
  std::vector<double> buf;
  explicit Guarded(int count);
  Guarded(const std::vector<double>& v);
  double* data() { return buf.data() + kGuard; }
  bool guards_intact() const;
  std::vector<double> block() const;
};
