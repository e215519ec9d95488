// Helpers shared by the series tests: records to and from GMP integers.
#pragma once
#include <gmp.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "series/series.h"

// z := the integer of the ExactNum record at p.
inline void mpz_from_exact(mpz_t z, const ExactNum* p) {
  mpz_set_ui(z, 0);
  for (int i = 1; i <= p[0]; i++) {
    mpz_mul_ui(z, z, 100000);
    mpz_add_ui(z, z, (unsigned long)p[i]);
  }
}

// z := the integer formed by the stored limbs 1 .. s of the TruncNum at p.
inline void mpz_from_trunc_limbs(mpz_t z, const TruncNum* p, int s) {
  mpz_set_ui(z, 0);
  for (int i = 1; i <= s; i++) {
    mpz_mul_ui(z, z, 10000);
    mpz_add_ui(z, z, (unsigned long)p[i + 1]);
  }
}

// Digits of z > 0 in base 10^g (g = 4 or 5), most significant first, cut from
// GMP's decimal string.
inline std::vector<int32_t> mpz_digits(const mpz_t z, unsigned base) {
  const int g = base == 10000 ? 4 : 5;
  std::string s(mpz_sizeinbase(z, 10) + 2, '\0');
  mpz_get_str(s.data(), 10, z);
  s.resize(strlen(s.c_str()));
  std::vector<int32_t> r((s.size() + g - 1) / g);
  for (size_t i = 0; i < r.size(); i++) {
    size_t end = s.size() - i * g, begin = end >= (size_t)g ? end - g : 0;
    r[r.size() - 1 - i] = std::stoi(s.substr(begin, end - begin));
  }
  return r;
}

// Writes z > 0 as an ExactNum at p; returns the address after the record.
inline ExactNum* exact_from_mpz(ExactNum* p, const mpz_t z) {
  std::vector<int32_t> d = mpz_digits(z, 100000);
  p[0] = (int32_t)d.size();
  for (size_t i = 0; i < d.size(); i++) p[i + 1] = d[i];
  return p + d.size() + 1;
}

// Writes z > 0 as an integer TruncNum (full length, no cap) at p; returns the address after it.
inline TruncNum* trunc_from_mpz(TruncNum* p, const mpz_t z) {
  std::vector<int32_t> d = mpz_digits(z, 10000);
  trunc_len_set(p, (int32_t)d.size());
  for (size_t i = 0; i < d.size(); i++) p[i + 2] = (TruncNum)d[i];
  return p + d.size() + 2;
}

inline std::vector<int32_t> exact_limbs(const ExactNum* p) { return std::vector<int32_t>(p + 1, p + 1 + p[0]); }

inline std::vector<int32_t> trunc_limbs(const TruncNum* p, int cap) {
  int32_t L = trunc_len_get(p);
  int32_t s = L < cap ? L : cap;
  return std::vector<int32_t>(p + 2, p + 2 + s);
}

// A random integer of n base-100000 limbs with a non-zero leading limb.  Kinds:
// 0 uniform, 1 all 99999, 2 a single 1 followed by zeros, 3 long zero runs.
// Built as a decimal string, so large sizes cost little.
inline void mpz_random_exact(mpz_t z, int n, int kind, std::mt19937& rng) {
  std::string s;
  s.reserve((size_t)n * 5);
  char buf[8];
  for (int i = 0; i < n; i++) {
    unsigned long l;
    switch (kind) {
      case 1: l = 99999; break;
      case 2: l = i == 0; break;
      case 3: l = (rng() % 8 == 0) ? rng() % 100000 : 0; break;
      default: l = rng() % 100000;
    }
    if (i == 0 && l == 0) l = 1 + rng() % 99999;
    snprintf(buf, sizeof buf, i == 0 ? "%lu" : "%05lu", l);
    s += buf;
  }
  mpz_set_str(z, s.c_str(), 10);
}
