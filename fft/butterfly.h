// SPDX-License-Identifier: MIT
// Constants and butterflies shared by the split stages and the kernels.
// Private to fft/.
//
// Written once against the vocabulary of fft/complex2.h (cx_add_i, cx_mul,
// ...), for any register type V; the type chooses the operations.
#pragma once

#include "fft/complex2.h"

// Each the double nearest the value named.
constexpr double kSqrtHalf = 0.7071067811865476;   // sqrt(1/2) = cos(pi/4)
constexpr double kCos8 = 0.9238795325112867;       // cos(pi/8)
constexpr double kSin8 = 0.3826834323650898;       // sin(pi/8)
constexpr double kCos16 = 0.9807852804032304;      // cos(pi/16)
constexpr double kSin16 = 0.19509032201612828;     // sin(pi/16)
constexpr double kCos3_16 = 0.8314696123025452;    // cos(3 pi/16)
constexpr double kSin3_16 = 0.5555702330196022;    // sin(3 pi/16)
constexpr double kCos32 = 0.9951847266721969;     // cos(pi/32)
constexpr double kSin32 = 0.0980171403295606;     // sin(pi/32)
constexpr double kCos3_32 = 0.9569403357322088;   // cos(3 pi/32)
constexpr double kSin3_32 = 0.2902846772544624;   // sin(3 pi/32)
constexpr double kCos5_32 = 0.881921264348355;    // cos(5 pi/32)
constexpr double kSin5_32 = 0.47139673682599764;  // sin(5 pi/32)
constexpr double kCos7_32 = 0.773010453362737;    // cos(7 pi/32)
constexpr double kSin7_32 = 0.6343932841636455;   // sin(7 pi/32)
constexpr double kCos64 = 0.9987954562051724;     // cos(pi/64)
constexpr double kSin64 = 0.049067674327418015;   // sin(pi/64)
constexpr double kCos128 = 0.9996988186962042;    // cos(pi/128)
constexpr double kSin128 = 0.024541228522912288;  // sin(pi/128)

// omega v = (v + i v) sqrt(1/2);  omega^3 v = (i v - v) sqrt(1/2);  omega = e^{i pi/4}.
template <class V>
static inline V cx_mul_omega(V v) {
  return cx_add_i(v, v) * kSqrtHalf;
}
template <class V>
static inline V cx_mul_omega3(V v) {
  return cx_i_sub(v, v) * kSqrtHalf;
}
// Register r with the lanes of m1 replaced by omega v and those of m3 by
// omega^3 v, each formed as cx_mul_omega and cx_mul_omega3 form it, (v + i v)
// sqrt(1/2) and (i v - v) sqrt(1/2): one rounding of the sum (fused multiply-add
// of the lanes by +-1), then the product.  Registers of two or four values.
template <unsigned m1, unsigned m3, class V>
static inline V cx_mul_omega_lanes(V r, V v) {
  if constexpr (m3 == 0) {
    return cx_select<m1>(r, cx_mul_omega(v));
  } else if constexpr (m1 == 0) {
    return cx_select<m3>(r, cx_mul_omega3(v));
  } else {  // i v + v and i v + (-v) in one multiply-add: v (+-1) is exact
    V s, c;
    for (int i = 0; i < 2 * cx_lanes<V>; ++i) {
      s[i] = (m3 >> (i / 2)) & 1 ? -1.0 : 1.0;
      c[i] = i & 1 ? 1.0 : -1.0;
    }
    return cx_select<m1 | m3>(r, cx_fmadd(cx_swap(v), c, v * s) * kSqrtHalf);
  }
}

// Plain radix-4 sums of z0..z3: a = (z0 + z2, z0 - z2, z1 + z3, z1 - z3); the
// butterfly goes on with a1 +- i a3 (cx_add_i, cx_sub_i).
template <class V>
static inline void plain_sums(V z0, V z1, V z2, V z3, V* a) {
  a[0] = z0 + z2;
  a[1] = z0 - z2;
  a[2] = z1 + z3;
  a[3] = z1 - z3;
}
// Plain butterfly before its factors, from the sums a above:
// y = (a0 + a2, a0 - a2, a1 + i a3, a1 - i a3).
template <class V>
static inline void plain_bfly(V z0, V z1, V z2, V z3, V* y) {
  V a[4];
  plain_sums(z0, z1, z2, z3, a);
  y[0] = a[0] + a[2];
  y[1] = a[0] - a[2];
  y[2] = cx_add_i(a[1], a[3]);
  y[3] = cx_sub_i(a[1], a[3]);
}

// Shifted radix-4 sums: b = (z0 + i z2, z0 - i z2, z1 + i z3, z1 - i z3).
template <class V>
static inline void shifted_sums(V z0, V z1, V z2, V z3, V* b) {
  b[0] = cx_add_i(z0, z2);
  b[1] = cx_sub_i(z0, z2);
  b[2] = cx_add_i(z1, z3);
  b[3] = cx_sub_i(z1, z3);
}
// Shifted butterfly with factors U, V, U3, V3:
// y = (b0 U + b2 V, b0 U - b2 V, b1 U3 + b3 V3, b1 U3 - b3 V3).
template <class V>
static inline void shifted_bfly(V z0, V z1, V z2, V z3, const CxFactor<V>& u, const CxFactor<V>& v,
                                const CxFactor<V>& u3, const CxFactor<V>& v3, V* y) {
  V b[4];
  shifted_sums(z0, z1, z2, z3, b);
  V p = cx_mul(b[0], u), r = cx_mul(b[2], v), s = cx_mul(b[1], u3), t = cx_mul(b[3], v3);
  y[0] = p + r;
  y[1] = p - r;
  y[2] = s + t;
  y[3] = s - t;
}
// Shifted butterfly with factors 1, omega, 1, omega^3 (index 0 of a block).
template <class V>
static inline void shifted_bfly_one(V z0, V z1, V z2, V z3, V* y) {
  V b[4];
  shifted_sums(z0, z1, z2, z3, b);
  V r = cx_mul_omega(b[2]), t = cx_mul_omega3(b[3]);
  y[0] = b[0] + r;
  y[1] = b[0] - r;
  y[2] = b[1] + t;
  y[3] = b[1] - t;
}
