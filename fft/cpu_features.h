// SPDX-License-Identifier: MIT
// What the processor running the program offers beyond the baseline the build
// targets.  The answer is found once and cached; every later call is a load.
#pragma once

// True when the CPU executes AVX2 and FMA instructions (x86-64 with GCC or
// Clang); false on every other architecture or compiler.
bool cpu_has_avx2_fma();
