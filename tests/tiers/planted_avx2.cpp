// SPDX-License-Identifier: MIT
// Functions of an object named as the avx2 tier's but built with AVX-512
// (tests/tiers/CMakeLists.txt), linked into a copy of the program: the
// baseline scan must name each of them, for a zmm register, a ymm register
// above the sixteenth, and an instruction that only AVX-512 has on ymm
// registers, and pass the plain AVX2 one.  Nothing calls them.
#include <immintrin.h>

typedef double Double4 __attribute__((vector_size(32)));
typedef double Double8 __attribute__((vector_size(64)));

extern "C" void kxpi_planted_zmm(Double8* a, const Double8* b) { *a = *a * *b; }

// A VEX mnemonic on a register above ymm15, which only AVX-512 has.
extern "C" void kxpi_planted_ymm16() { __asm__ volatile("vaddpd %%ymm17, %%ymm17, %%ymm17" ::: "xmm17"); }

extern "C" __m256i kxpi_planted_evex_only(__m256i a, __m256i b, __m256i c) {
  return _mm256_ternarylogic_epi64(a, b, c, 0x96);
}

extern "C" void kxpi_planted_avx2_ok(Double4* a, const Double4* b) { *a = *a + *b; }
