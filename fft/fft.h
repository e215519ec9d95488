// SPDX-License-Identifier: MIT
// Fast Fourier transform on arrays of doubles, without twiddle or index tables.
//
// real_dft is the entry of this layer, with the convolutions built on it
// (fft/real_conv.h); everything else (complex transforms, split stages,
// kernels, bit reversal) is internal to fft/ and declared in fft/fft_internal.h.
//
// Rules: n is a count of doubles and a power of two, 2 <= n <= REAL_DFT_MAX;
// the routine works in place on caller memory, allocates nothing, keeps no
// state and checks nothing in release builds (debug builds assert the size).
//
// Code tiers (fft/cpu_tier.h): where the build has the avx2 tier and the CPU
// has AVX2 and FMA, wide versions of the hot routines run (two complex values
// per 256-bit register); otherwise the portable code.  The wide tier fuses its
// complex products and factor recurrences (fused multiply-adds) and advances
// the pair-pass twiddles two pairs at a time, so the two tiers agree to
// rounding, not bit for bit; each is deterministic and gives the same doubles
// whichever compiler built it.
#pragma once

// The largest size real_dft takes: 2^30 doubles (8 GiB), the largest power of
// two an int holds with room for the index sums of the walk.
constexpr int REAL_DFT_MAX = 1 << 30;

// sign >= 0: a[0..n) real -> packed half spectrum of R[k] + i I[k] = sum_j a[j] e^{+2 pi i jk/n}:
//   a[0] = R[0], a[1] = R[n/2], a[2k], a[2k+1] = R[k], I[k] for 1 <= k < n/2.
// sign < 0: packed spectrum -> a[j] = (R[0] + (-1)^j R[n/2])/2 + sum_{0<k<n/2} (R[k] cos + I[k] sin)(2 pi jk/n).
// Forward then backward multiplies by n/2.  n >= 2.
void real_dft(int n, int sign, double* a);
// real_dft(n, 1, a) with a's first half a[0 .. n/2) taken as zero, whatever it
// holds (a factor right-aligned in at most n/2 places need not clear it): the
// doubles real_dft gives on the zeros (but for zeros of a sign).
void real_dft_upper(int n, double* a);
