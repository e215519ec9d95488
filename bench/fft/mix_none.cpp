// SPDX-License-Identifier: MIT
// Built when no yardstick library is installed: the mix benchmark then times
// real_dft alone.

#include "bench/fft/mix_yardstick.h"

const char* yardstick_name() { return nullptr; }
bool yardstick_setup(int) { return false; }
double yardstick_time(int, int) { return 0; }
void yardstick_teardown() {}
