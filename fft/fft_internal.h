// SPDX-License-Identifier: MIT
// Internal routines of the FFT layer, used by fft/ and its tests only.
//
// Rules of this layer:
// - Every size n or s is a count of doubles and a power of two.  Complex values
//   are two consecutive doubles, real part first, so n doubles hold n/2 values.
// - Every routine works in place on caller memory, allocates nothing, keeps no
//   state and checks nothing in release builds (debug builds assert the sizes).
// - Twiddle factors come from two-term trigonometric recurrences restarted from
//   the library sine and cosine at fixed intervals; kernels use literal constants.
// - Plain transform of M values x[k]:   P[j] = sum_k x[k] e^{+2 pi i jk/M}.
//   Shifted transform:                  S[j] = sum_k x[k] e^{+i pi k(2j+1)/M}.
//   "Bit-reversed order": result j stored at position rev(j) of its block.
#pragma once

// ---- Pair passes of the real DFT ----

// After the forward complex transform: complex spectrum of the packed reals ->
// half real spectrum (positions 0,1 and n/2,n/2+1 untouched).  n >= 8.
void real_post_forward(int n, double* a);
// Inverse of real_post_forward's pairing, before the backward complex transform.  n >= 8.
void real_pre_backward(int n, double* a);

// ---- Product passes of the convolutions (fft/real_conv.h), n >= 2 ----
//
// Between the complex transforms of a convolution: a (and b) hold forward
// complex transforms (cfft_forward; nothing for n = 2); a := what the backward
// one takes, the same doubles as the forward pair passes and folds of
// real_dft, the pointwise product of the packed spectra, and real_dft's
// backward unfold and pair pass.  The other operand is only read.

// a, b complex transforms: a := the pairing backward of spectrum(a) * spectrum(b).
void real_conv_pass_mul(int n, double* a, const double* b);
// a a complex transform, s a packed spectrum: a := the pairing backward of spectrum(a) * s.
void real_conv_pass_mul_spectrum(int n, double* a, const double* s);
// a a complex transform: a := the pairing backward of spectrum(a)^2.
void real_conv_pass_square(int n, double* a);

// ---- Complex split-radix transforms (n doubles = n/2 complex points) ----

// a := Z[k] = sum_m z[m] e^{+2 pi i mk/L}, L = n/2, natural order.  Nothing for n < 4.
void cfft_forward(int n, double* a);
// a := Z[k] = sum_m z[m] e^{-2 pi i mk/L}, natural order.  Nothing for n < 4.
void cfft_backward(int n, double* a);
// cfft_forward(n, a) with a's first half a[0 .. n/2) taken as zero, whatever
// it holds: the doubles of cfft_forward on the zeros (but for zeros of a sign).
void cfft_forward_upper(int n, double* a);

// ---- Split-radix stages on a block of s doubles (s >= 32) ----

// Plain block -> quarters owing plain, shifted, plain, plain transforms.
void cfft_stage_plain(int s, double* a);
// cfft_stage_plain applied to the complex conjugate of the block.
void cfft_stage_plain_conj(int s, double* a);
// cfft_stage_plain on a block whose first half a[0 .. s/2) is zero, which it does not read.
void cfft_stage_plain_upper(int s, double* a);
// Shifted block -> quarters owing plain, shifted, plain, shifted transforms.
void cfft_stage_shifted(int s, double* a);
// The first factor of a stage of s doubles, kind 1 plain (or conjugating), 0
// shifted: c1, s1 = cos 2e, sin 2e by library calls, e = (pi/2)/(s/4) resp.
// (pi/2)/(s/2).  A caller running several stages of one size computes it once.
void cfft_stage_first_factor(int s, int kind, double* c1, double* s1);
// cfft_stage_plain / cfft_stage_shifted given their first factor (c1, s1) from
// cfft_stage_first_factor(s, kind); the results are the same.
void cfft_stage_plain_at(int s, double* a, double c1, double s1);
void cfft_stage_shifted_at(int s, double* a, double c1, double s1);

// ---- Fixed-size kernels (straight-line, literal constants) ----

void cfft_kernel16_plain(double* a);    // 32 doubles: plain transform, bit-reversed order
void cfft_kernel16_shifted(double* a);  // 32 doubles: shifted transform, bit-reversed order
void cfft_kernel8_plain(double* a);     // 16 doubles: plain transform, bit-reversed order
void cfft_kernel8_shifted(double* a);   // 16 doubles: shifted transform, bit-reversed order
void cfft_dft4_forward(double* a);      // 8 doubles: sum_k x[k] e^{+2 pi i jk/4}, natural order
void cfft_dft4_backward(double* a);     // 8 doubles: sum_k x[k] e^{-2 pi i jk/4}, natural order
void cfft_dft2(double* a);              // 4 doubles: (x0 + x1, x0 - x1)

// ---- Bit-reversal permutations (whole complex values move) ----

void bitrev_swap(int n, double* a);       // n >= 64: out[p] = in[rev(p)]
void bitrev_swap_conj(int n, double* a);  // n >= 64: out[p] = conj(in[rev(p)]), every value conjugated once
void bitrev_swap16(double* a);            // 32 doubles: out[p] = in[rev(p)]
void bitrev_swap16_negidx(double* a);     // 32 doubles: out[p] = in[rev((16 - p) mod 16)]
void bitrev_swap8(double* a);             // 16 doubles: out[p] = in[rev(p)]
void bitrev_swap8_negidx(double* a);      // 16 doubles: out[p] = in[rev((8 - p) mod 8)]

// ---- Wide twins (built only where cmake/tiers.cmake has the tier) ----
//
// The same contracts as the routines above, with results equal to rounding:
// the same operations on every value, two complex values per 256-bit register,
// except that complex products and factor recurrences are fused multiply-adds
// (fft/complex4.h).  real_dft and the convolutions run them on their tier; the
// complex transforms run the wide stages and kernels inlined in their walk
// (fft/cfft_wide.h) and the wide bit reversals.  The avx512 tier builds the
// same bodies with AVX-512's encoding, its 32 vector registers at hand.

void real_post_forward_avx2(int n, double* a);
void real_pre_backward_avx2(int n, double* a);
void cfft_forward_avx2(int n, double* a);
void cfft_backward_avx2(int n, double* a);
void cfft_forward_upper_avx2(int n, double* a);
void bitrev_swap_avx2(int n, double* a);
void bitrev_swap_conj_avx2(int n, double* a);
// The product passes of the convolutions on this tier, run with the four
// above: the same doubles as the wide pair passes and the (unfused) pointwise
// product, so they agree with the portable passes to rounding.
void real_conv_pass_mul_avx2(int n, double* a, const double* b);
void real_conv_pass_mul_spectrum_avx2(int n, double* a, const double* s);
void real_conv_pass_square_avx2(int n, double* a);

void real_post_forward_avx512(int n, double* a);
void real_pre_backward_avx512(int n, double* a);
void cfft_forward_avx512(int n, double* a);
void cfft_backward_avx512(int n, double* a);
void cfft_forward_upper_avx512(int n, double* a);
void bitrev_swap_avx512(int n, double* a);
void bitrev_swap_conj_avx512(int n, double* a);
void real_conv_pass_mul_avx512(int n, double* a, const double* b);
void real_conv_pass_mul_spectrum_avx512(int n, double* a, const double* s);
void real_conv_pass_square_avx512(int n, double* a);
