// SPDX-License-Identifier: MIT
// Linked into a test build of the program (kxpi_portable) that runs the
// portable tier in every layer: the process-wide switch is thrown while the
// program starts, before main, so every operation of the run reads it.
#include "fft/cpu_tier.h"

namespace {
const bool portable_forced = (cpu_tier_force(CPU_TIER_PORTABLE), true);
}  // namespace
