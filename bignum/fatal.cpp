// SPDX-License-Identifier: MIT
// Fatal exit: the fixed message goes to standard output, then status 1.
#include "bignum/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
std::mutex console_mutex;
thread_local char fatal_prefix[64];
}  // namespace

void console_lock() { console_mutex.lock(); }
void console_unlock() { console_mutex.unlock(); }

void fatal_set_prefix(const char* prefix) {
  std::strncpy(fatal_prefix, prefix, sizeof fatal_prefix - 1);
  fatal_prefix[sizeof fatal_prefix - 1] = '\0';
}

void fatal_exit_note(const char* msg, const char* note) {
  // Held until the end: no other thread prints after the message.  _Exit ends
  // the process without running exit handlers or destructors under threads
  // that are still computing; standard output is flushed by hand, standard
  // error is unbuffered.
  console_mutex.lock();
  std::fputs(fatal_prefix, stdout);
  std::fputs(msg, stdout);
  std::fflush(stdout);
  if (note != nullptr) std::fputs(note, stderr);
  std::_Exit(1);
}

void fatal_exit(const char* msg) { fatal_exit_note(msg, nullptr); }
