// Placement and pointwise products of the transform multiplications.
#include "bignum/transform.h"

#include <cassert>
#include <cstring>

int transform_length(int m) {
  assert(m >= 1 && m <= (1 << 30));
  int N = 2;
  while (N < m) N *= 2;
  return N;
}

void transform_place32(double* area, int N, const int32_t* limbs, int k) {
  assert(k >= 0 && k <= N);
  std::memset(area, 0, sizeof(double) * (N - k));
  double* p = area + (N - k);
  for (int i = 0; i < k; ++i) p[i] = limbs[i];
}

void transform_place16(double* area, int N, const int16_t* limbs, int k) {
  assert(k >= 0 && k <= N);
  std::memset(area, 0, sizeof(double) * (N - k));
  double* p = area + (N - k);
  for (int i = 0; i < k; ++i) p[i] = limbs[i];
}

void transform_mul_pointwise(double* work, const double* op, int N) {
  work[0] *= op[0];
  work[1] *= op[1];
  for (int i = 2; i < N; i += 2) {
    const double p = work[i], q = work[i + 1];
    const double u = op[i], w = op[i + 1];
    work[i] = p * u - q * w;
    work[i + 1] = q * u + p * w;
  }
}

void transform_square_pointwise(double* work, int N) {
  work[0] *= work[0];
  work[1] *= work[1];
  for (int i = 2; i < N; i += 2) {
    const double p = work[i], q = work[i + 1];
    work[i] = p * p - q * q;
    work[i + 1] = p * q * 2;
  }
}
