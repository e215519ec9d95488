// SPDX-License-Identifier: MIT
// cos(pi r) and sin(pi r) for the restarts of the factor recurrences, private
// to fft/.
//
// Calling the library with the double nearest pi r misses the angle by the
// rounding of pi (a relative 3.9e-17, the same sign for every factor) and of
// the product, up to 0.8 eps for the triple-angle factors near 3 pi/4; the
// errors of such restart values were the largest part of the transforms'
// error.  Here the angle is split: pi = kPiHead + kPiTail, kPiHead with 33
// significant bits, so th_a = kPiHead r is exact for any r with at most 20
// significant bits (every r below is an integer over a power of two below
// 2^20); th = th_a + kPiTail r rounded, and rho = pi r - th from the two parts
// (exact but for kPiTail r's own rounding, 2^-86 relative).  Then
//   cos(pi r) = cos th - rho sin th,   sin(pi r) = sin th + rho cos th
// to second order in rho (|rho| < 2^-51), from one library sine and cosine.
#pragma once

#include <cmath>

#include "fft/complex2.h"

constexpr double kPiHead = 3.1415926534682512;      // 6746518852 / 2^31
constexpr double kPiTail = 1.2154201013012384e-10;  // pi - kPiHead, to 2^-86 relative

// (cos(pi r), sin(pi r)) for r of at most 20 significant bits, |r| <= 2.
static inline C2 sincos_pi(double r) {
  const double ta = kPiHead * r;  // exact
  const double tb = kPiTail * r;
  const double th = ta + tb;
  const double rho = tb - (th - ta);  // th - ta is exact: |tb| < 2^-32 |ta|
  const double c = std::cos(th), s = std::sin(th);
  return C2{c - rho * s, s + rho * c};
}
