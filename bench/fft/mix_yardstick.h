// SPDX-License-Identifier: MIT
// Yardstick transforms for the mix benchmark: forward and backward real
// transforms of n doubles by other implementations (yardstick k = 0 .. count
// - 1), timed on the same data.
#pragma once

// The most yardsticks a build has.
constexpr int kYardsticksMax = 2;

// How many yardsticks this build has (0 when none was built in).
int yardstick_count();
// Short name of yardstick k, for table columns.
const char* yardstick_label(int k);
// One line on yardstick k: what it is and how it plans.
const char* yardstick_about(int k);
// Prepares yardstick k for n doubles (n a power of two).
void yardstick_setup(int k, int n);
// What yardstick k's plans for n (after yardstick_setup) run, in a few words.
const char* yardstick_plan(int k);
// Seconds per forward + backward pair (with the 1/n rescaling), over `iters` pairs.
double yardstick_time(int k, int n, int iters);
void yardstick_teardown(int k);
