// SPDX-License-Identifier: MIT
// Portable-named functions built with AVX2, FMA and POPCNT
// (tests/tiers/CMakeLists.txt), linked into a copy of the program: the
// baseline scan must name each of them, for a ymm register, a VEX instruction
// on xmm registers, and an instruction of neither kind.  Nothing calls them.
#include <cmath>
#include <cstdint>

typedef double Double4 __attribute__((vector_size(32)));

extern "C" void kxpi_planted_ymm(Double4* a, const Double4* b) { *a = *a * *b; }

extern "C" double kxpi_planted_fma(double a, double b, double c) { return std::fma(a, b, c); }

extern "C" int kxpi_planted_popcnt(uint64_t a) { return __builtin_popcountll(a); }
