// SPDX-License-Identifier: MIT
// Fatal exit shared by every layer: the program has no recoverable errors.
#pragma once

// Prints msg (a fixed text ending in "\n") on standard output, flushes it and
// ends the process with exit status 1.  Never returns.
[[noreturn]] void fatal_exit(const char* msg);
