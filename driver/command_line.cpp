// SPDX-License-Identifier: MIT
// The command line.  None computes once, as always.  --repeat, --jobs and
// --tier shape the computation (each at most once, in any order, the value as
// the next argument or after '=').  --help (or -h) and --version stand alone,
// print and end the process without computing.  Anything else is a usage
// error: one line on standard error, exit status 2, nothing computed.
#include <cstdio>
#include <cstring>

#include "driver/driver.h"
#include "fft/cpu_tier.h"

#ifndef KXPI_VERSION
#error "KXPI_VERSION must give the program's version (driver/CMakeLists.txt sets it from project())"
#endif

static const char USAGE[] = "usage: kxpi [--repeat N] [--jobs J] [--tier NAME] | -h | --help | --version";

static const char HELP[] =
    "usage: kxpi [--repeat N] [--jobs J] [--tier NAME] | -h | --help | --version\n"
    "\n"
    "Computes the first 1048556 decimal digits of pi after the point, from\n"
    "  pi = 32 atan(1/10) - 4 atan(1/239) - 16 atan(1/515),\n"
    "and writes them to kx_pi.txt in the working directory, replacing a file of\n"
    "that name: \"PI=3.\" and an empty line, then the digits in groups of ten,\n"
    "fifty to a line, an empty line after every thousand.  Standard output shows\n"
    "a banner, then the elapsed time as \"time is <seconds> sec.\".  Nothing is\n"
    "read: no input, environment or configuration.  Every run's digits are\n"
    "checked against those of pi before they count.\n"
    "\n"
    "  --repeat N   compute N times back to back (1 to 1000000); each run prints\n"
    "               \"run <r>: time is <seconds> sec.\", then a summary gives the\n"
    "               fastest, median and slowest time.  kx_pi.txt is written by\n"
    "               the first run only; the later ones are checked, not written.\n"
    "  --jobs J     run J computations at once, one to a thread (1 to 1024,\n"
    "               default 1), each of them N times with --repeat: to load every\n"
    "               core.  Lines name the job and the run (\"job <j> run <r>: ...\").\n"
    "               Each job needs its own work areas, about 20 MB of memory.\n"
    "  --tier NAME  run the code tier NAME (one that this build has and this CPU\n"
    "               runs; --version lists them) instead of the best one\n"
    "  -h, --help   show this help and exit, computing nothing\n"
    "  --version    show the name, version and code tiers and exit, computing\n"
    "               nothing\n"
    "\n"
    "A failure stops every job: its fixed message, after the job and run it\n"
    "happened in when --repeat or --jobs is given, is the last line.\n"
    "\n"
    "Exit status:\n"
    "  0  kx_pi.txt was written and the time shown (every run checked)\n"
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

// The usage error "kxpi: <what> '<arg>'; <usage>" on standard error; returns 2.
static int usage_error(const char* what, const char* arg) {
  fprintf(stderr, "kxpi: %s '", what);
  put_argument(arg);
  fprintf(stderr, "'; %s\n", USAGE);
  return 2;
}

// The tiers this build has (only those this CPU runs, with runs_only), as
// "portable, avx2".
static void put_tiers(FILE* f, bool runs_only) {
  const char* sep = "";
  for (int t = 0; t < CPU_TIER_COUNT; t++)
    if (runs_only ? cpu_tier_runs((CpuTier)t) : cpu_tier_built((CpuTier)t)) {
      fprintf(f, "%s%s", sep, cpu_tier_name((CpuTier)t));
      sep = ", ";
    }
}

// *value := text as a whole number in 1 .. max; false if it is anything else.
static bool parse_count(const char* text, int max, int* value) {
  if (*text == '\0') return false;
  long v = 0;
  for (const char* c = text; *c != '\0'; c++) {
    if (*c < '0' || *c > '9') return false;
    v = v * 10 + (*c - '0');
    if (v > max) return false;
  }
  if (v < 1) return false;
  *value = (int)v;
  return true;
}

// The options that take a value, and what the value is called.
enum Option { OPTION_REPEAT, OPTION_JOBS, OPTION_TIER, OPTION_COUNT };
static const char* const OPTION_NAME[OPTION_COUNT] = {"--repeat", "--jobs", "--tier"};
static const char* const OPTION_VALUE[OPTION_COUNT] = {"a number N", "a number J", "a tier name"};

// The option that arg names ("--jobs" or "--jobs=..."), or OPTION_COUNT for
// none; *inline_value := what follows '=', or nullptr.
static int option_of(const char* arg, const char** inline_value) {
  for (int o = 0; o < OPTION_COUNT; o++) {
    const size_t n = strlen(OPTION_NAME[o]);
    if (strncmp(arg, OPTION_NAME[o], n) == 0 && (arg[n] == '\0' || arg[n] == '=')) {
      *inline_value = arg[n] == '=' ? arg + n + 1 : nullptr;
      return o;
    }
  }
  return OPTION_COUNT;
}

int command_line(int argc, const char* const* argv, RunPlan* plan) {
  *plan = RunPlan{1, 1, -1, false};
  if (argc <= 1) return -1;
  const bool help = strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0;
  const bool version = strcmp(argv[1], "--version") == 0;
  if (help || version) {
    if (argc > 2) return usage_error("unexpected argument", argv[2]);
    if (help) {
      fputs(HELP, stdout);
    } else {
      fputs("kxpi " KXPI_VERSION "\ncode tiers built: ", stdout);
      put_tiers(stdout, false);
      printf("\ncode tier this CPU runs: %s\n", cpu_tier_name(cpu_tier_best()));
    }
    // As for a run: a console that took nothing is a failure.
    return fflush(stdout) == 0 && ferror(stdout) == 0 ? 0 : 1;
  }
  bool given[OPTION_COUNT] = {};
  for (int i = 1; i < argc; i++) {
    const char* v = nullptr;
    const int o = option_of(argv[i], &v);
    if (o == OPTION_COUNT) {
      const char* arg = argv[i];
      const bool known = strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0 || strcmp(arg, "--version") == 0;
      return usage_error(known ? "unexpected argument" : "unknown argument", arg);
    }
    if (given[o]) return usage_error("repeated option", OPTION_NAME[o]);
    given[o] = true;
    if (v == nullptr) {
      if (i + 1 >= argc) {
        fprintf(stderr, "kxpi: option '%s' needs %s; %s\n", OPTION_NAME[o], OPTION_VALUE[o], USAGE);
        return 2;
      }
      v = argv[++i];
    }
    if (o == OPTION_REPEAT && !parse_count(v, MAX_REPEAT, &plan->repeat))
      return usage_error("--repeat takes a whole number from 1 to 1000000, not", v);
    if (o == OPTION_JOBS && !parse_count(v, MAX_JOBS, &plan->jobs))
      return usage_error("--jobs takes a whole number from 1 to 1024, not", v);
    if (o == OPTION_TIER) {
      for (int t = 0; t < CPU_TIER_COUNT; t++)
        if (strcmp(v, cpu_tier_name((CpuTier)t)) == 0 && cpu_tier_runs((CpuTier)t)) plan->tier = t;
      if (plan->tier < 0) {
        fputs("kxpi: tier '", stderr);
        put_argument(v);
        fputs("' is not one that runs here (", stderr);
        put_tiers(stderr, true);
        fprintf(stderr, "); %s\n", USAGE);
        return 2;
      }
    }
  }
  plan->labelled = given[OPTION_REPEAT] || given[OPTION_JOBS];
  return -1;
}
