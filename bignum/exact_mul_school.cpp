// Schoolbook product of ExactNums in double columns.
//
// Column i + j of scratch collects limb i of a times limb j of b.  Each product
// is below 10^10 and, with la + lb < 150, each column below 75 * 10^10, so the
// sums are exact in doubles: the order of the additions does not matter and the
// carry pass needs no rounding.  Rows of a are taken four at a time, so that
// each column is loaded and stored once per four products.
#include <cassert>
#include <cstring>

#include "bignum/internal.h"
#include "bignum/transform.h"

void exact_mul_school(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch) {
  const int la = a[0], lb = b[0], n = la + lb;
  assert(la >= 1 && lb >= 1 && n < 150);
  std::memset(scratch, 0, sizeof(double) * (n + 1));
  int i = 1;
  if (la >= 4) {
    // bv[2 + j] = limb j of b for 1 <= j <= lb, and zero for j = -2 ... 0
    // and lb + 1 ... lb + 3.
    double bv[2 + 149 + 4];
    bv[0] = bv[1] = bv[2] = 0;
    for (int j = 1; j <= lb; ++j) bv[2 + j] = b[j];
    bv[lb + 3] = bv[lb + 4] = bv[lb + 5] = 0;
    const double* bj = bv + 2;
    for (; i + 3 <= la; i += 4) {
      // Column i + m gets a(i+r) * b(m-r) from rows i ... i+3.
      const double a0 = a[i], a1 = a[i + 1], a2 = a[i + 2], a3 = a[i + 3];
      double* col = scratch + i;
      for (int m = 1; m <= lb + 3; ++m) col[m] += a0 * bj[m] + a1 * bj[m - 1] + a2 * bj[m - 2] + a3 * bj[m - 3];
    }
  }
  for (; i <= la; ++i) {
    const double ai = a[i];
    double* col = scratch + i;
    for (int j = 1; j <= lb; ++j) col[j] += ai * b[j];
  }

  // Column 1 receives no product: it becomes the carry out of column 2.
  if (n < 32) {
    int64_t carry = 0;
    for (int k = n; k >= 1; --k) dst[k] = exact_carry_place(scratch[k], &carry);
  } else {
    exact_carry_run(scratch, 0, dst, n, 1);
  }
  if (dst[1] == 0) {
    std::memmove(dst + 1, dst + 2, sizeof(ExactNum) * (n - 1));
    dst[0] = n - 1;
  } else {
    dst[0] = n;
  }
}
