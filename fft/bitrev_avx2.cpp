// SPDX-License-Identifier: MIT
// Bit-reversal permutations for CPUs with AVX2: the enumeration of
// fft/bitrev_body.h with each group's four swaps done as one exchange of
// 256-bit registers, for arrays up to kWideMoves doubles (fft/params_avx2.h).
// Values are only moved (and conjugated), so the results are identical to the
// portable routines'.
//
// swap_quad exchanges p, p+2, p+h, p+2+h with q, q+h, q+2, q+2+h (doubles, h =
// n/2): with A = (p, p+2), B = (p+h, p+2+h), C = (q, q+2), D = (q+h, q+2+h)
// as registers of two values, it is the 2x2 transpose
//   A <- (C0, D0),  B <- (C1, D1),  C <- (A0, B0),  D <- (A1, B1).

#include "fft/complex4.h"  // the wide vocabulary, before every body

#include "fft/bitrev_body.h"
#include "fft/fft_internal.h"
#include "fft/params_avx2.h"

#include <cassert>

namespace {

template <bool conj>
struct WideQuads {
  static void swap(double* a, int p, int q, int h) {
    const C4 x = cx_load_as<C4>(a + p), y = cx_load_as<C4>(a + p + h);
    const C4 u = cx_load_as<C4>(a + q), v = cx_load_as<C4>(a + q + h);
    auto put = [](double* o, C4 lo, C4 hi, bool high) {
      const C4 t = high ? __builtin_shufflevector(lo, hi, 2, 3, 6, 7) : __builtin_shufflevector(lo, hi, 0, 1, 4, 5);
      cx_store(o, conj ? cx_conj(t) : t);
    };
    put(a + p, u, v, false);
    put(a + p + h, u, v, true);
    put(a + q, x, y, false);
    put(a + q + h, x, y, true);
  }
};

}  // namespace

void bitrev_swap_avx2(int n, double* a) {
  assert(n >= 64 && (n & (n - 1)) == 0);
  if (n <= kWideMoves)
    bitrev_general<false, true, WideQuads<false>>(n, a);
  else
    bitrev_swap(n, a);
}

void bitrev_swap_conj_avx2(int n, double* a) {
  assert(n >= 64 && (n & (n - 1)) == 0);
  if (n <= kWideMoves)
    bitrev_general<true, true, WideQuads<true>>(n, a);
  else
    bitrev_swap_conj(n, a);
}
