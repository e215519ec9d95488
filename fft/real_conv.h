// SPDX-License-Identifier: MIT
// Cyclic convolutions through the real DFT, for the transform products of the
// layer above.
//
// Each entry gives, on each code tier, the doubles of the real_dft calls and
// the pointwise product it names (fft/fft.h): the same complex transforms, and
// between them the pair passes of both directions and the pointwise product of
// the packed spectra done in one pass over the arrays.  The pointwise product
// is that of the packed layout: a[0] b[0] and a[1] b[1] real, every later
// pair (2k, 2k+1) one complex value, (ac - bd, bc + ad) with both products
// rounded before the sum.  The rules of fft/fft.h hold: n is a count of
// doubles and a power of two, 2 <= n <= REAL_DFT_MAX; the entries work in
// place on caller memory, allocate nothing and check nothing in release builds.
#pragma once

// a := real_dft(n, -1) of the product of real_dft(n, 1, a) and real_dft(n, 1, b):
// n/2 times the cyclic convolution of a and b.  b is used up (it is left
// holding its half-length complex transform).  a and b must not overlap.
void real_conv_mul(int n, double* a, double* b);

// a := real_dft(n, -1) of the product of real_dft(n, 1, a) and s, a packed
// spectrum (such as real_dft(n, 1) of an array), which is only read.  a and s
// must not overlap.
void real_conv_mul_spectrum(int n, double* a, const double* s);

// The entries below take the first half [0 .. n/2) of a (and of b) as zero,
// whatever it holds, as for factors right-aligned in at most n/2 places: the
// doubles of the same real_dft calls and product on the zeros (but for zeros
// of a sign).
// real_conv_mul on such factors.
void real_conv_mul_upper(int n, double* a, double* b);
// a := real_dft(n, -1) of the product of real_dft(n, 1, a) and s, a packed
// spectrum (such as real_dft(n, 1) of an array), which is only read.  a and s
// must not overlap.
void real_conv_mul_spectrum_upper(int n, double* a, const double* s);
// a := real_dft(n, -1) of the square of real_dft(n, 1, a): n/2 times the cyclic
// convolution of a with itself.
void real_conv_square_upper(int n, double* a);
