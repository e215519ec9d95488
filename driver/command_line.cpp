// SPDX-License-Identifier: MIT
// The command line: none computes; --help (or -h) and --version print and end
// the process without computing; anything else is a usage error.
#include <cstdio>
#include <cstring>

#include "driver/driver.h"

#ifndef KXPI_VERSION
#error "KXPI_VERSION must give the program's version (driver/CMakeLists.txt sets it from project())"
#endif

static const char USAGE[] = "usage: kxpi [-h | --help | --version]";

static const char HELP[] =
    "usage: kxpi [-h | --help | --version]\n"
    "\n"
    "Computes the first 1048556 decimal digits of pi after the point, from\n"
    "  pi = 32 atan(1/10) - 4 atan(1/239) - 16 atan(1/515),\n"
    "and writes them to kx_pi.txt in the working directory, replacing a file of\n"
    "that name: \"PI=3.\" and an empty line, then the digits in groups of ten,\n"
    "fifty to a line, an empty line after every thousand.  Standard output shows\n"
    "a banner, then the elapsed time as \"time is <seconds> sec.\".  Nothing is\n"
    "read: no input, environment or configuration.\n"
    "\n"
    "  -h, --help   show this help and exit, computing nothing\n"
    "  --version    show the name and version and exit, computing nothing\n"
    "\n"
    "Exit status:\n"
    "  0  kx_pi.txt was written and the time shown\n"
    "  1  a failure, named by one fixed line on standard output (for kx_pi.txt a\n"
    "     second line on standard error gives the system's reason), or standard\n"
    "     output took nothing\n"
    "  2  a wrong command line; nothing was computed or written\n";

// The first 200 bytes of an argument as one line: control characters as '?'.
static void put_argument(const char* arg) {
  for (int i = 0; arg[i] != '\0' && i < 200; i++) {
    const unsigned char c = (unsigned char)arg[i];
    fputc(c < 0x20 || c == 0x7f ? '?' : c, stderr);
  }
}

int command_line(int argc, const char* const* argv) {
  if (argc <= 1) return -1;
  const bool help = strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0;
  const bool version = strcmp(argv[1], "--version") == 0;
  if (argc > 2 || !(help || version)) {
    // The first argument that does not belong, named in one line.
    fputs(help || version ? "kxpi: unexpected argument '" : "kxpi: unknown argument '", stderr);
    put_argument(help || version ? argv[2] : argv[1]);
    fprintf(stderr, "'; %s\n", USAGE);
    return 2;
  }
  fputs(help ? HELP : "kxpi " KXPI_VERSION "\n", stdout);
  // As for a run: a console that took nothing is a failure.
  return fflush(stdout) == 0 && ferror(stdout) == 0 ? 0 : 1;
}
