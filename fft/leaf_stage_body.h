// SPDX-License-Identifier: MIT
// The quarter stages of the leaf blocks, written out for their two sizes:
// blocks of 64 and 128 doubles (M = 32 and 64 complex values), plain and
// shifted.  The same butterflies as the split stages of fft/stage_body.h, but
// every factor is a literal: w^k, w^3k (plain) and u^k, omega u^k, u^3k,
// omega^3 u^3k (shifted) are all powers of e^{i pi/64}, so no recurrence is
// set up and no sine or cosine is called.  Private to fft/: fft/cfft.cpp
// builds the bodies for C2 (portable), fft/cfft_wide.h for C4 (wide tiers, its
// products fused as in fft/complex4.h), and both walks run them in their
// leaves; the results agree with the recurrence stages' to rounding.
//
// With four values per register a group is four consecutive indices k ...
// k+3; with two, two groups of k, k+1 and k+2, k+3; with one, the indices
// run one after the other.
#pragma once

#include "fft/butterfly.h"
#include "fft/complex2.h"

// The double nearest each value named, beside fft/butterfly.h's cos and sin
// of pi/8, pi/16, 3 pi/16, the multiples of pi/32 and pi/64 itself: every
// power of e^{i pi/64} is one of them, or kSqrtHalf, with its parts exchanged
// or negated.
constexpr double kCos3_64 = 0.989176509964781;    // cos(3 pi/64)
constexpr double kSin3_64 = 0.14673047445536175;  // sin(3 pi/64)
constexpr double kCos5_64 = 0.970031253194544;    // cos(5 pi/64)
constexpr double kSin5_64 = 0.2429801799032639;   // sin(5 pi/64)
constexpr double kCos7_64 = 0.9415440651830208;   // cos(7 pi/64)
constexpr double kSin7_64 = 0.33688985339222005;  // sin(7 pi/64)
constexpr double kCos9_64 = 0.9039892931234433;   // cos(9 pi/64)
constexpr double kSin9_64 = 0.4275550934302821;   // sin(9 pi/64)
constexpr double kCos11_64 = 0.8577286100002721;  // cos(11 pi/64)
constexpr double kSin11_64 = 0.5141027441932218;  // sin(11 pi/64)
constexpr double kCos13_64 = 0.8032075314806449;  // cos(13 pi/64)
constexpr double kSin13_64 = 0.5956993044924334;  // sin(13 pi/64)
constexpr double kCos15_64 = 0.7409511253549591;  // cos(15 pi/64)
constexpr double kSin15_64 = 0.6715589548470184;  // sin(15 pi/64)

// ---- Groups of one or two indices; d is the quarter length in doubles ----

// Factors of the indices k and k+1 as one factor of V: two values for a wide
// register, the first for a one-value register.
template <class V>
__attribute__((always_inline)) static inline CxFactor<V> leaf_factor(C2 a, C2 b) {
  if constexpr (sizeof(V) == sizeof(C2)) {
    (void)b;
    return cx_factor(a);
  } else {
    return cx_factor(cx_pack_as<V>(a, b));
  }
}

// Plain butterflies at p = x + 2k (one or two indices per V) with factors
// w1 = w^k, w3 = w^3k:  x[k], x[k+q] = a0 +- a2;  x[k+2q], x[k+3q] = (a1 +- i a3) w1, w3.
// conj: of the conjugates of the values read.
template <class V, bool conj = false>
__attribute__((always_inline)) static inline void leaf_plain_at(double* p, int d, const CxFactor<V>& w1,
                                                                const CxFactor<V>& w3) {
  V z[4], a[4];
  for (int t = 0; t < 4; ++t) z[t] = conj ? cx_conj(cx_load_as<V>(p + t * d)) : cx_load_as<V>(p + t * d);
  plain_sums(z[0], z[1], z[2], z[3], a);
  cx_store(p, a[0] + a[2]);
  cx_store(p + d, a[0] - a[2]);
  cx_store(p + 2 * d, cx_mul(cx_add_i(a[1], a[3]), w1));
  cx_store(p + 3 * d, cx_mul(cx_sub_i(a[1], a[3]), w3));
}

// Indices k and k+1 at p = x + 2k: factors (w1a, w3a) of k, (w1b, w3b) of k+1.
template <class V, bool conj = false>
__attribute__((always_inline)) static inline void leaf_plain_pair(double* p, int d, C2 w1a, C2 w3a, C2 w1b,
                                                                  C2 w3b) {
  if constexpr (sizeof(V) == sizeof(C2)) {
    leaf_plain_at<C2, conj>(p, d, cx_factor(w1a), cx_factor(w3a));
    leaf_plain_at<C2, conj>(p + 2, d, cx_factor(w1b), cx_factor(w3b));
  } else {
    leaf_plain_at<V, conj>(p, d, leaf_factor<V>(w1a, w1b), leaf_factor<V>(w3a, w3b));
  }
}

// Shifted butterflies at p with factors U = u^k, V = omega u^k, U3 = u^3k,
// V3 = omega^3 u^3k (shifted_bfly of fft/butterfly.h).
template <class V>
__attribute__((always_inline)) static inline void leaf_shifted_at(double* p, int d, const CxFactor<V>& u,
                                                                  const CxFactor<V>& v, const CxFactor<V>& u3,
                                                                  const CxFactor<V>& v3) {
  V z[4], y[4];
  for (int t = 0; t < 4; ++t) z[t] = cx_load_as<V>(p + t * d);
  shifted_bfly(z[0], z[1], z[2], z[3], u, v, u3, v3, y);
  for (int t = 0; t < 4; ++t) cx_store(p + t * d, y[t]);
}

// Indices k and k+1 at p = x + 2k: factors (ua, va, u3a, v3a) of k, (ub, vb, u3b, v3b) of k+1.
template <class V>
__attribute__((always_inline)) static inline void leaf_shifted_pair(double* p, int d, C2 ua, C2 va, C2 u3a,
                                                                    C2 v3a, C2 ub, C2 vb, C2 u3b, C2 v3b) {
  if constexpr (sizeof(V) == sizeof(C2)) {
    leaf_shifted_at<C2>(p, d, cx_factor(ua), cx_factor(va), cx_factor(u3a), cx_factor(v3a));
    leaf_shifted_at<C2>(p + 2, d, cx_factor(ub), cx_factor(vb), cx_factor(u3b), cx_factor(v3b));
  } else {
    leaf_shifted_at<V>(p, d, leaf_factor<V>(ua, ub), leaf_factor<V>(va, vb), leaf_factor<V>(u3a, u3b),
                       leaf_factor<V>(v3a, v3b));
  }
}

// Indices k ... k+3 at p = x + 2k: w = the factors (w1, w3) of k, k+1, k+2,
// k+3 in turn.  Four values a register: one group; fewer: two pairs.
template <class V, bool conj = false>
__attribute__((always_inline)) static inline void leaf_plain_quad(double* p, int d, const C2 (&w)[8]) {
  if constexpr (sizeof(V) == 4 * sizeof(C2)) {
    leaf_plain_at<V, conj>(p, d, cx_factor(cx_pack4_as<V>(w[0], w[2], w[4], w[6])),
                           cx_factor(cx_pack4_as<V>(w[1], w[3], w[5], w[7])));
  } else {
    leaf_plain_pair<V, conj>(p, d, w[0], w[1], w[2], w[3]);
    leaf_plain_pair<V, conj>(p + 4, d, w[4], w[5], w[6], w[7]);
  }
}

// Indices k ... k+3 at p = x + 2k: f = the factors (u, v, u3, v3) of k, k+1,
// k+2, k+3 in turn.
template <class V>
__attribute__((always_inline)) static inline void leaf_shifted_quad(double* p, int d, const C2 (&f)[16]) {
  if constexpr (sizeof(V) == 4 * sizeof(C2)) {
    auto pack = [&](int i) { return cx_factor(cx_pack4_as<V>(f[i], f[i + 4], f[i + 8], f[i + 12])); };
    leaf_shifted_at<V>(p, d, pack(0), pack(1), pack(2), pack(3));
  } else {
    leaf_shifted_pair<V>(p, d, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    leaf_shifted_pair<V>(p + 4, d, f[8], f[9], f[10], f[11], f[12], f[13], f[14], f[15]);
  }
}

// ---- The four stages ----
//
// Each takes a block x of 64 or 128 doubles and does what cfft_stage_plain /
// cfft_stage_shifted of that size does, to rounding; in place, no other memory.
// Index k's factors, in units of pi/64 (M = 32: w = e^{4 i pi/64}, u = e^{2 i pi/64};
// M = 64: w = e^{2 i pi/64}, u = e^{i pi/64}):  w^k, w^3k;  u^k, omega u^k =
// u^k e^{16 i pi/64}, u^3k, omega^3 u^3k = u^3k e^{48 i pi/64}.  Factors 1 multiply exactly.

// Plain stage of 64 doubles (conj: of the conjugated block): w = e^{i pi/16}.
template <class V, bool conj = false>
static inline void leaf_stage_plain64_body(double* x) {
  leaf_plain_quad<V, conj>(x + 0, 16, {C2{1, 0}, C2{1, 0}, C2{kCos16, kSin16}, C2{kCos3_16, kSin3_16},
      C2{kCos8, kSin8}, C2{kSin8, kCos8}, C2{kCos3_16, kSin3_16}, C2{-kSin16, kCos16}});
  leaf_plain_quad<V, conj>(x + 8, 16, {C2{kSqrtHalf, kSqrtHalf}, C2{-kSqrtHalf, kSqrtHalf}, C2{kSin3_16, kCos3_16},
      C2{-kCos16, kSin16}, C2{kSin8, kCos8}, C2{-kCos8, -kSin8}, C2{kSin16, kCos16}, C2{-kSin3_16, -kCos3_16}});
}

// Shifted stage of 64 doubles: u = e^{i pi/32}.
template <class V>
static inline void leaf_stage_shifted64_body(double* x) {
  leaf_shifted_quad<V>(x + 0, 16, {C2{1, 0}, C2{kSqrtHalf, kSqrtHalf}, C2{1, 0}, C2{-kSqrtHalf, kSqrtHalf},
      C2{kCos32, kSin32}, C2{kSin7_32, kCos7_32}, C2{kCos3_32, kSin3_32}, C2{-kCos5_32, kSin5_32}, C2{kCos16, kSin16},
      C2{kSin3_16, kCos3_16}, C2{kCos3_16, kSin3_16}, C2{-kCos16, kSin16}, C2{kCos3_32, kSin3_32},
      C2{kSin5_32, kCos5_32}, C2{kSin7_32, kCos7_32}, C2{-kCos32, -kSin32}});
  leaf_shifted_quad<V>(x + 8, 16, {C2{kCos8, kSin8}, C2{kSin8, kCos8}, C2{kSin8, kCos8}, C2{-kCos8, -kSin8},
      C2{kCos5_32, kSin5_32}, C2{kSin3_32, kCos3_32}, C2{kSin32, kCos32}, C2{-kCos7_32, -kSin7_32},
      C2{kCos3_16, kSin3_16}, C2{kSin16, kCos16}, C2{-kSin16, kCos16}, C2{-kSin3_16, -kCos3_16},
      C2{kCos7_32, kSin7_32}, C2{kSin32, kCos32}, C2{-kSin5_32, kCos5_32}, C2{-kSin3_32, -kCos3_32}});
}

// Plain stage of 128 doubles (conj: of the conjugated block): w = e^{i pi/32}.
template <class V, bool conj = false>
static inline void leaf_stage_plain128_body(double* x) {
  leaf_plain_quad<V, conj>(x + 0, 32, {C2{1, 0}, C2{1, 0}, C2{kCos32, kSin32}, C2{kCos3_32, kSin3_32},
      C2{kCos16, kSin16}, C2{kCos3_16, kSin3_16}, C2{kCos3_32, kSin3_32}, C2{kSin7_32, kCos7_32}});
  leaf_plain_quad<V, conj>(x + 8, 32, {C2{kCos8, kSin8}, C2{kSin8, kCos8}, C2{kCos5_32, kSin5_32}, C2{kSin32, kCos32},
      C2{kCos3_16, kSin3_16}, C2{-kSin16, kCos16}, C2{kCos7_32, kSin7_32}, C2{-kSin5_32, kCos5_32}});
  leaf_plain_quad<V, conj>(x + 16, 32, {C2{kSqrtHalf, kSqrtHalf}, C2{-kSqrtHalf, kSqrtHalf}, C2{kSin7_32, kCos7_32},
      C2{-kCos5_32, kSin5_32}, C2{kSin3_16, kCos3_16}, C2{-kCos16, kSin16}, C2{kSin5_32, kCos5_32},
      C2{-kCos32, -kSin32}});
  leaf_plain_quad<V, conj>(x + 24, 32, {C2{kSin8, kCos8}, C2{-kCos8, -kSin8}, C2{kSin3_32, kCos3_32},
      C2{-kCos7_32, -kSin7_32}, C2{kSin16, kCos16}, C2{-kSin3_16, -kCos3_16}, C2{kSin32, kCos32},
      C2{-kSin3_32, -kCos3_32}});
}

// Shifted stage of 128 doubles: u = e^{i pi/64}.
template <class V>
static inline void leaf_stage_shifted128_body(double* x) {
  leaf_shifted_quad<V>(x + 0, 32, {C2{1, 0}, C2{kSqrtHalf, kSqrtHalf}, C2{1, 0}, C2{-kSqrtHalf, kSqrtHalf},
      C2{kCos64, kSin64}, C2{kSin15_64, kCos15_64}, C2{kCos3_64, kSin3_64}, C2{-kCos13_64, kSin13_64},
      C2{kCos32, kSin32}, C2{kSin7_32, kCos7_32}, C2{kCos3_32, kSin3_32}, C2{-kCos5_32, kSin5_32},
      C2{kCos3_64, kSin3_64}, C2{kSin13_64, kCos13_64}, C2{kCos9_64, kSin9_64}, C2{-kCos7_64, kSin7_64}});
  leaf_shifted_quad<V>(x + 8, 32, {C2{kCos16, kSin16}, C2{kSin3_16, kCos3_16}, C2{kCos3_16, kSin3_16},
      C2{-kCos16, kSin16}, C2{kCos5_64, kSin5_64}, C2{kSin11_64, kCos11_64}, C2{kCos15_64, kSin15_64},
      C2{-kCos64, kSin64}, C2{kCos3_32, kSin3_32}, C2{kSin5_32, kCos5_32}, C2{kSin7_32, kCos7_32},
      C2{-kCos32, -kSin32}, C2{kCos7_64, kSin7_64}, C2{kSin9_64, kCos9_64}, C2{kSin11_64, kCos11_64},
      C2{-kCos5_64, -kSin5_64}});
  leaf_shifted_quad<V>(x + 16, 32, {C2{kCos8, kSin8}, C2{kSin8, kCos8}, C2{kSin8, kCos8}, C2{-kCos8, -kSin8},
      C2{kCos9_64, kSin9_64}, C2{kSin7_64, kCos7_64}, C2{kSin5_64, kCos5_64}, C2{-kCos11_64, -kSin11_64},
      C2{kCos5_32, kSin5_32}, C2{kSin3_32, kCos3_32}, C2{kSin32, kCos32}, C2{-kCos7_32, -kSin7_32},
      C2{kCos11_64, kSin11_64}, C2{kSin5_64, kCos5_64}, C2{-kSin64, kCos64}, C2{-kSin15_64, -kCos15_64}});
  leaf_shifted_quad<V>(x + 24, 32, {C2{kCos3_16, kSin3_16}, C2{kSin16, kCos16}, C2{-kSin16, kCos16},
      C2{-kSin3_16, -kCos3_16}, C2{kCos13_64, kSin13_64}, C2{kSin3_64, kCos3_64}, C2{-kSin7_64, kCos7_64},
      C2{-kSin9_64, -kCos9_64}, C2{kCos7_32, kSin7_32}, C2{kSin32, kCos32}, C2{-kSin5_32, kCos5_32},
      C2{-kSin3_32, -kCos3_32}, C2{kCos15_64, kSin15_64}, C2{kSin64, kCos64}, C2{-kSin13_64, kCos13_64},
      C2{-kSin3_64, -kCos3_64}});
}
