// Schoolbook product of ExactNums in double columns.
//
// Column i + j of scratch collects limb i of a times limb j of b.  Each product
// is below 10^10 and, with la + lb < 150, each column below 75 * 10^10, so the
// sums are exact in doubles and the carry pass needs no rounding.
#include <cassert>
#include <cstring>

#include "bignum/bignum.h"

void exact_mul_school(const ExactNum* a, const ExactNum* b, ExactNum* dst, double* scratch) {
  const int la = a[0], lb = b[0], n = la + lb;
  assert(la >= 1 && lb >= 1 && n < 150);
  std::memset(scratch, 0, sizeof(double) * (n + 1));
  for (int i = 1; i <= la; ++i) {
    const double ai = a[i];
    double* col = scratch + i;
    for (int j = 1; j <= lb; ++j) col[j] += ai * b[j];
  }
  // Column 1 receives no product: it becomes the carry out of column 2.
  int64_t carry = 0;
  for (int k = n; k >= 1; --k) {
    const double v = (double)carry + scratch[k];
    carry = (int64_t)(v * 0.00001);
    dst[k] = (int32_t)((int64_t)v - 100000 * carry);
  }
  if (dst[1] == 0) {
    std::memmove(dst + 1, dst + 2, sizeof(ExactNum) * (n - 1));
    dst[0] = n - 1;
  } else {
    dst[0] = n;
  }
}
