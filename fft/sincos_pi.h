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

// (cos(pi/n), sin(pi/n)) for n a power of two, n >= 2: for n = 8 ... 2^20 the
// doubles sincos_pi(1.0 / n) gives with glibc, written out so that a pass
// starts without a library call (each within an ulp of the true values);
// other n through sincos_pi.  Kept out of line: inlined, the switch let the
// compiler clone a pass's set-up per size and spill its hot loop's registers.
__attribute__((noinline)) static C2 sincos_pi_inv(int n) {
  switch (n) {
    case 8:
      return C2{0x1.d906bcf328d46p-1, 0x1.87de2a6aea963p-2};
    case 16:
      return C2{0x1.f6297cff75cbp-1, 0x1.8f8b83c69a60ap-3};
    case 32:
      return C2{0x1.fd88da3d12526p-1, 0x1.917a6bc29b42cp-4};
    case 64:
      return C2{0x1.ff621e3796d7ep-1, 0x1.91f65f10dd814p-5};
    case 128:
      return C2{0x1.ffd886084cd0dp-1, 0x1.92155f7a3667ep-6};
    case 256:
      return C2{0x1.fff62169b92dbp-1, 0x1.921d1fcdec784p-7};
    case 512:
      return C2{0x1.fffd8858e8a92p-1, 0x1.921f0fe670071p-8};
    case 1024:
      return C2{0x1.ffff621621d02p-1, 0x1.921f8becca4bap-9};
    case 2048:
      return C2{0x1.ffffd88586ee6p-1, 0x1.921faaee6472dp-10};
    case 4096:
      return C2{0x1.fffff62161a34p-1, 0x1.921fb2aecb36p-11};
    case 8192:
      return C2{0x1.fffffd8858675p-1, 0x1.921fb49ee4ea6p-12};
    case 16384:
      return C2{0x1.ffffff621619cp-1, 0x1.921fb51aeb57bp-13};
    case 32768:
      return C2{0x1.ffffffd885867p-1, 0x1.921fb539ecf31p-14};
    case 65536:
      return C2{0x1.fffffff62161ap-1, 0x1.921fb541ad59ep-15};
    case 131072:
      return C2{0x1.fffffffd88586p-1, 0x1.921fb5439d73ap-16};
    case 262144:
      return C2{0x1.ffffffff62162p-1, 0x1.921fb544197ap-17};
    case 524288:
      return C2{0x1.ffffffffd8858p-1, 0x1.921fb544387bap-18};
    case 1048576:
      return C2{0x1.fffffffff6216p-1, 0x1.921fb544403c1p-19};
    default:
      return sincos_pi(1.0 / n);
  }
}
