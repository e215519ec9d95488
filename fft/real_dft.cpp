// Real DFT of n doubles through a complex transform of n/2 points.
//
// The n reals are read as L = n/2 complex values z[m] = a[2m] + i a[2m+1].
// With Z = the complex transform of z, E[k] = (Z[k] + conj Z[L-k])/2 is the
// transform of the even samples and O[k] = (Z[k] - conj Z[L-k])/(2i) that of
// the odd ones, and the real spectrum is X[k] = E[k] + e^{2 pi i k/n} O[k].
// Written around x = Z[k] - conj Z[L-k] this is
//
//   X[k]   = Z[k]   - w(k) x,          w(k) = (1 - sin t + i cos t)/2,
//   X[L-k] = Z[L-k] + conj(w(k) x),    t = 2 pi k/n,
//
// so one pass over the mirrored pairs (k, L-k), 1 <= k < n/4, turns Z into the
// packed half spectrum; the backward pass is the same with conj w(k).
//
//   a: | R0 Rn/2 | R1 I1 | ... | Rn/4 In/4 | ... | Rn/2-1 In/2-1 |
//                  ^ pair k at 2k ->   middle  <- its mirror at n-2k
//
// The twiddles w(k) come from the two-term recurrence
//   w(k-1) = w(k+1) - 2 i sin(2 pi/n) (w(k) - 1/2),
// carried in two values D and E for odd and even distance from the block start
// and restarted from the library sine and cosine every 128 pairs.

#include "fft/fft.h"

#include "fft/butterfly.h"
#include "fft/complex2.h"
#include "fft/fft_internal.h"

#include <cassert>
#include <cmath>

namespace {

// Pair k at p = 2k and its mirror at q = n - 2k with twiddle (wr, wi):
// x = Z[p] - conj Z[q], y = (wr + i wi) x, Z[p] -= y, Z[q] += conj y.
inline void real_pair(double* a, int p, int q, double wr, double wi) {
  C2 zp = cx_load(a + p), zq = cx_load(a + q);
  C2 y = cx_mul(zp - cx_conj(zq), cx_factor(C2{wr, wi}));
  cx_store(a + p, zp - y);
  cx_store(a + q, zq + cx_conj(y));
}

// One pair pass with the twiddles (wr(k), sgn * wi(k)), sgn = +1 or -1, visiting
// k = n/4-1 down to 1.  Negating wi turns the forward product into the
// conjugate one exactly, so both passes share the twiddle walk.
inline void real_pair_pass(int n, double* a, double sgn) {
  const double h = kPi / n;
  const double sin_h = std::sin(h);
  const double cos_h = std::cos(h);
  const double c1 = 1 - 2 * sin_h * sin_h;  // cos(2 pi/n)
  const double s1 = 2 * sin_h * cos_h;      // sin(2 pi/n)
  const double sigma = 2 * s1;
  // E holds w(k+1) and D holds w(k) at the top of each step.
  double er = 0, ei = 0;
  double dr = sin_h * sin_h, di = sin_h * cos_h;
  int kb = n / 4;
  for (;;) {
    const int kend = kb - 128 > 2 ? kb - 128 : 2;
    for (int k = kb - 1; k - 1 >= kend; k -= 2) {
      real_pair(a, 2 * k, n - 2 * k, dr, sgn * di);
      er = er + sigma * di;
      ei = ei + sigma * (0.5 - dr);
      real_pair(a, 2 * k - 2, n - 2 * k + 2, er, sgn * ei);
      dr = dr + sigma * ei;
      di = di + sigma * (0.5 - er);
    }
    if (kend == 2) {
      real_pair(a, 2, n - 2, dr, sgn * di);  // D holds w(1) here
      return;
    }
    const int g = 2 * kend;
    const double hs = 0.5 * std::sin(h * g);
    const double hc = 0.5 * std::cos(h * g);
    dr = 0.5 - (hs * c1 - hc * s1);
    di = hs * s1 + hc * c1;
    er = 0.5 - hs;
    ei = hc;
    kb = kend;
  }
}

}  // namespace

void real_post_forward(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  real_pair_pass(n, a, 1.0);
}

void real_pre_backward(int n, double* a) {
  assert(n >= 8 && (n & (n - 1)) == 0);
  real_pair_pass(n, a, -1.0);
}

void real_dft(int n, int sign, double* a) {
  assert(n >= 2 && (n & (n - 1)) == 0);
  if (sign >= 0) {
    if (n > 4) {
      cfft_forward(n, a);
      real_post_forward(n, a);
    } else if (n == 4) {
      cfft_forward(4, a);
    }
    // Z[0] = R0 + Rn/2 + i (R0 - Rn/2) in the complex view: fold it apart.
    double t = a[0] - a[1];
    a[0] += a[1];
    a[1] = t;
  } else {
    a[1] = 0.5 * (a[0] - a[1]);
    a[0] -= a[1];
    if (n > 4) {
      real_pre_backward(n, a);
      cfft_backward(n, a);
    } else if (n == 4) {
      cfft_backward(4, a);
    }
  }
}

bool fft_wide_path() { return false; }
void fft_force_portable(bool) {}
