// SPDX-License-Identifier: MIT
// Fatal exit shared by every layer: the program has no recoverable errors.
//
// Several computations may run at once, one to a thread.  Lines on standard
// output are then written under the console lock, and a fatal exit takes that
// lock and never gives it back: its message is the last line, and the process
// ends with every thread in it.
#pragma once

// Prints msg (a fixed text ending in "\n") on standard output, after this
// thread's prefix, flushes it and ends the process with exit status 1.  Never
// returns.
[[noreturn]] void fatal_exit(const char* msg);
// The same, then note (a line ending in "\n", such as the system's reason for
// the failure) on standard error.
[[noreturn]] void fatal_exit_note(const char* msg, const char* note);
// Sets the text printed before this thread's fatal message ("job 2 run 3: ");
// at most 63 bytes are kept.  Empty until set, so a lone computation prints the
// fixed message alone.
void fatal_set_prefix(const char* prefix);
// The console lock, for a line on standard output that must not interleave
// with another thread's, nor follow a fatal message.
void console_lock();
void console_unlock();
