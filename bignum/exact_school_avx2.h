// SPDX-License-Identifier: MIT
// The carry steps of the avx2 schoolbook (exact_school_carry_avx2.cpp, built
// without fused multiply-adds), for exact_mul_school_avx2.cpp; internal to the
// avx2 tier of this layer, since its arguments are AVX registers.
//
// A block is 16 consecutive column sums c .. c+15 in four registers, lane j of
// register r holding column c + 4r + j.  Every column is an integer below
// (SCHOOL_MAX / 2) 99999^2 < 2^40, exact in a double.
//
// Reduction: with q = floor(col / 100000) (exact, see bignum/transform.h)
//   u_i = (col_i - 100000 q_i) + q_(i+1)     < 100000 + 7.5 10^6,
//   t_i = (u_i - 100000 e_i) + e_(i+1)       < 100000 + 75,   e = floor(u / 100000),
// is the same number, sum of t_i 100000^(n-i), each place within one carry of
// a limb: the carry into place i is 0 or 1.  Settling finds those carries for
// eight places at once from two bit masks, as the add passes of the series
// layer do: g, t_i >= 100000 (a carry leaves), p, t_i = 99999 (a carry passes).
#pragma once
#include <immintrin.h>

#include <cstdint>

#include "bignum/bignum.h"

// dst := the limbs and length word of the places 1 .. n <= 16 whose columns are
// c0 .. c3 (column c = 1; columns past n zero), a zero limb 1 dropped.
void exact_school_carry16_avx2(__m256d c0, __m256d c1, __m256d c2, __m256d c3, ExactNum* dst, int n);
// t[0 .. 15] := the reduced places of the block c0 .. c3.  On entry *q and *e
// are the quotients of the block after it (zero below the last place), on
// return those of this block, so blocks go from the least significant up.
void exact_school_reduce_avx2(__m256d c0, __m256d c1, __m256d c2, __m256d c3, __m256d* q, __m256d* e, int32_t* t);
// dst := the limbs and length word of the places 1 .. n of reduced places
// t[1 .. n], a zero limb 1 dropped; no carry leaves place 1.
void exact_school_settle_avx2(const int32_t* t, ExactNum* dst, int n);
