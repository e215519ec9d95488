// SPDX-License-Identifier: MIT
// A yardstick transform for the mix benchmark: forward and backward real
// transforms of n doubles by another implementation, timed on the same data.
#pragma once

// Name of the yardstick, or nullptr when none was built in.
const char* yardstick_name();
// Prepares n doubles (n a power of two); returns false when there is no yardstick.
bool yardstick_setup(int n);
// Seconds per forward + backward pair (with the 1/n rescaling), over `iters` pairs.
double yardstick_time(int n, int iters);
void yardstick_teardown();
