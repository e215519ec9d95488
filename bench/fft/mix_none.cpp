// SPDX-License-Identifier: MIT
// Built when no yardstick library is installed: the mix benchmark then times
// real_dft alone.

#include "bench/fft/mix_yardstick.h"

int yardstick_count() { return 0; }
const char* yardstick_label(int) { return ""; }
const char* yardstick_about(int) { return ""; }
void yardstick_setup(int, int) {}
const char* yardstick_plan(int) { return ""; }
double yardstick_time(int, int, int) { return 0; }
void yardstick_teardown(int) {}
