// SPDX-License-Identifier: MIT
// The whole program, run as a child process in a fresh directory: the digit
// file's digest, the console output, the exit status, the peak memory, the
// command line (--help, -h, --version, anything else), and the fault paths
// (file cannot be created or written, memory refused, a console that takes
// nothing, a file size limit, and faults in a transform that the round-off and
// digit checks must stop).  In the sanitizer build only the sound run and the
// command line are tried.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/driver/sha256.h"

#ifndef KXPI_BINARY
#error "KXPI_BINARY must name the kxpi executable"
#endif
#ifndef KXPI_VERSION
#error "KXPI_VERSION must give the version of project()"
#endif

namespace {

struct ChildRun {
  int status = -1;      // exit status, or -1 if not a normal exit
  std::string out;      // standard output
  std::string err;      // standard error
  long maxrss_kb = 0;   // peak resident set of the child (KB on Linux)
};

enum class Console { Captured, DevFull, Closed };

struct RunOptions {
  const char* binary = KXPI_BINARY;
  Console console = Console::Captured;
  rlim_t as_limit = 0;     // > 0: address-space limit in bytes
  rlim_t fsize_limit = 0;  // > 0: file size limit in bytes
  std::vector<std::string> args;  // the command line after the program's name
};

std::string read_file(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs the program in dir with the arguments given, standard output captured
// (or sent to /dev/full, or closed), standard error captured, with the limits
// set before exec.
ChildRun run_kxpi(const std::filesystem::path& dir, const RunOptions& o = {}) {
  const std::filesystem::path out_path = dir.parent_path() / (dir.filename().string() + ".stdout");
  const std::filesystem::path err_path = dir.parent_path() / (dir.filename().string() + ".stderr");
  std::vector<char*> argv;
#ifdef KXPI_EMULATOR
  // A cross build: the program is started through the emulator that runs this test.
  argv.push_back(const_cast<char*>(KXPI_EMULATOR));
#endif
  argv.push_back(const_cast<char*>(o.binary));
  for (const std::string& a : o.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ChildRun r;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(101);
    const int efd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (efd < 0 || dup2(efd, 2) < 0) _exit(102);
    close(efd);
    if (o.console == Console::Closed) {
      close(1);
    } else {
      const int fd = o.console == Console::DevFull ? open("/dev/full", O_WRONLY)
                                                   : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(102);
      close(fd);
    }
    if (o.as_limit > 0) {
      struct rlimit lim = {o.as_limit, o.as_limit};
      if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(103);
    }
    if (o.fsize_limit > 0) {
      struct rlimit lim = {o.fsize_limit, o.fsize_limit};
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(103);
    }
    execv(argv[0], argv.data());
    _exit(104);
  }
  int st = 0;
  struct rusage ru {};
  if (pid < 0 || wait4(pid, &st, 0, &ru) != pid) return r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.maxrss_kb = ru.ru_maxrss;
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return r;
}

// The banner, then "time is <digits>.<two digits> sec.\n" and nothing else.
bool is_sound_output(const std::string& out) {
  const std::string head = "kxpi: 1048556 digits of pi\ntime is ";
  const std::string tail = " sec.\n";
  if (out.size() < head.size() + 4 + tail.size() || out.compare(0, head.size(), head) != 0 ||
      out.compare(out.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string t = out.substr(head.size(), out.size() - head.size() - tail.size());
  const size_t dot = t.find('.');
  if (dot == std::string::npos || dot == 0 || t.size() - dot != 3) return false;
  for (size_t i = 0; i < t.size(); i++)
    if (i != dot && (t[i] < '0' || t[i] > '9')) return false;
  return true;
}

const char* const USAGE = "usage: kxpi [--repeat N] [--jobs J] [--tier NAME] | -h | --help | --version";

const char* const PI_FILE_SHA256 = "3dbdb97a128cb0dfaecd7de40106a3bc5103e2e974cb202b0720c4737a7531bf";

class WholeRun : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kxpi_whole_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// A replaced file of longer junk, the digest from two independent computations
// of pi, and the program's whole console output.
TEST_F(WholeRun, DigitsOfPi) {
  {
    std::ofstream junk(dir_ / "kx_pi.txt", std::ios::binary);
    junk << std::string(3000000, '7');
  }
  const ChildRun r = run_kxpi(dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(is_sound_output(r.out))
      << r.out;
  EXPECT_EQ(r.err, "");
  const std::string text = read_file(dir_ / "kx_pi.txt");
  EXPECT_EQ(text.size(), 1154467u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 22022);
  EXPECT_EQ(text.substr(0, 30), "PI=3.\n\n1415926535 8979323846 2");
  EXPECT_EQ(sha256_hex(text), PI_FILE_SHA256);
}

// The tiers of this build (KXPI_TIERS, from CMake), in order.
std::vector<std::string> built_tiers() {
  std::vector<std::string> t;
  std::stringstream ss(KXPI_TIERS);
  for (std::string name; std::getline(ss, name, ',');) t.push_back(name);
  return t;
}

// The lines of a text, each without its "\n".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) lines.push_back(line);
  return lines;
}

// "kxpi <version>", the tiers built and the one this CPU runs, on three lines;
// the last is returned ("" if the text is not of that form).
std::string tier_of_version(const std::string& out) {
  const std::vector<std::string> lines = lines_of(out);
  std::string built;
  for (const std::string& t : built_tiers()) built += (built.empty() ? "" : ", ") + t;
  const std::string head = "code tier this CPU runs: ";
  if (lines.size() != 3 || lines[0] != "kxpi " KXPI_VERSION || lines[1] != "code tiers built: " + built ||
      lines[2].rfind(head, 0) != 0)
    return "";
  return lines[2].substr(head.size());
}

// The same run forced onto each tier of the build with --tier: every tier up
// to the one this CPU runs (named by --version) gives the same file, and a
// tier above it is refused.  DigitsOfPi runs the best tier unforced.
TEST_F(WholeRun, DigitsOfPiOnEveryTier) {
  RunOptions v;
  v.args = {"--version"};
  const std::string best = tier_of_version(run_kxpi(dir_, v).out);
  const std::vector<std::string> tiers = built_tiers();
  ASSERT_NE(std::find(tiers.begin(), tiers.end(), best), tiers.end()) << "best tier '" << best << "'";
  bool above = false;
  for (const std::string& t : tiers) {
    SCOPED_TRACE(t);
    std::filesystem::remove(dir_ / "kx_pi.txt");
    RunOptions o;
    o.args = {"--tier", t};
    const ChildRun r = run_kxpi(dir_, o);
    if (above) {
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("is not one that runs here"), std::string::npos) << r.err;
      EXPECT_FALSE(std::filesystem::exists(dir_ / "kx_pi.txt"));
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(is_sound_output(r.out)) << r.out;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(sha256_hex(read_file(dir_ / "kx_pi.txt")), PI_FILE_SHA256);
    }
    above = above || t == best;
  }
}

// The peak resident memory of a sound run: two result vectors, the number
// area, the FFT scratch, the digit buffer, the program image and the C library,
// about 20 MiB as measured (README.md).
TEST_F(WholeRun, MemoryPeak) {
#ifdef KXPI_SANITIZED_RUN
  GTEST_SKIP() << "the memory peak of a sanitized program means nothing";
#endif
#ifndef __linux__
  GTEST_SKIP() << "ru_maxrss is in KB on Linux only: the peak is not checked here";
#endif
#ifdef KXPI_EMULATOR
  GTEST_SKIP() << "under an emulator ru_maxrss is the emulator's peak, not the program's";
#endif
  const ChildRun r = run_kxpi(dir_);
  ASSERT_EQ(r.status, 0);
  RecordProperty("peak_resident_kb", std::to_string(r.maxrss_kb));
  EXPECT_LE(r.maxrss_kb, 24L * 1024);
  EXPECT_GT(r.maxrss_kb, 17L * 1024) << "the work areas were not all touched?";
}

// ---- the command line ----

// Runs the program with args twice: in an empty directory, where no kx_pi.txt
// may appear, and beside an earlier file, whose bytes and time of last change
// must stay.  The two runs must print alike; the first is returned.
ChildRun run_leaving_the_file_alone(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  RunOptions o;
  o.args = args;
  const ChildRun first = run_kxpi(dir, o);
  EXPECT_FALSE(std::filesystem::exists(dir / "kx_pi.txt")) << "a kx_pi.txt was created";

  const std::filesystem::path file = dir / "kx_pi.txt";
  {
    std::ofstream f(file, std::ios::binary);
    f << "PI=3.\n\nan earlier run's file\n";
  }
  const std::filesystem::file_time_type old_time = std::filesystem::last_write_time(file) - std::chrono::hours(1);
  std::filesystem::last_write_time(file, old_time);
  const ChildRun second = run_kxpi(dir, o);
  EXPECT_TRUE(read_file(file) == "PI=3.\n\nan earlier run's file\n") << "kx_pi.txt was replaced";
  EXPECT_TRUE(std::filesystem::last_write_time(file) == old_time) << "kx_pi.txt was written to";
  std::filesystem::remove(file);
  EXPECT_EQ(second.status, first.status);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(second.err, first.err);
  return first;
}

// Nothing computed: far below the resident memory of a run, which touches the
// 8 MB number area, the 8 MB FFT scratch and two 0.5 MB result vectors.
void expect_nothing_computed(const ChildRun& r) {
#if defined(__linux__) && !defined(KXPI_SANITIZED_RUN) && !defined(KXPI_EMULATOR)
  EXPECT_LT(r.maxrss_kb, 10L * 1024) << "the work areas were touched";
#else
  (void)r;  // ru_maxrss is in KB on Linux only, and means nothing under the sanitizers or an emulator
#endif
}

TEST_F(WholeRun, VersionPrintsNameVersionAndTiers) {
  const ChildRun r = run_leaving_the_file_alone(dir_, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(tier_of_version(r.out), "") << r.out;
  EXPECT_EQ(r.err, "");
  expect_nothing_computed(r);
}

// --help and -h print the same text: the usage, what the program computes,
// what it writes and where, and every exit status.
TEST_F(WholeRun, HelpSaysWhatWhereAndTheExitStatuses) {
  const ChildRun r = run_leaving_the_file_alone(dir_, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  expect_nothing_computed(r);
  EXPECT_EQ(r.out.rfind(std::string(USAGE) + "\n", 0), 0u) << r.out;
  for (const char* part : {"1048556 decimal digits of pi", "kx_pi.txt in the working directory", "Exit status:\n",
                           "\n  0  ", "\n  1  ", "\n  2  ", "--repeat N", "--jobs J", "--tier NAME", "20 MB"})
    EXPECT_NE(r.out.find(part), std::string::npos) << "no \"" << part << "\" in:\n" << r.out;
  EXPECT_EQ(r.out.back(), '\n');

  const ChildRun h = run_leaving_the_file_alone(dir_, {"-h"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.err, "");
  EXPECT_TRUE(h.out == r.out) << h.out;
}

// Anything else: one line on standard error naming what is wrong and giving
// the usage, exit 2, nothing on standard output, nothing computed or written.
TEST_F(WholeRun, WrongCommandLineIsAUsageError) {
  const struct {
    std::vector<std::string> args;
    const char* named;  // how the line names what is wrong
  } cases[] = {
      {{"--bogus"}, "unknown argument '--bogus'"},
      {{"-x"}, "unknown argument '-x'"},
      {{"help"}, "unknown argument 'help'"},
      {{"--Version"}, "unknown argument '--Version'"},
      {{"-"}, "unknown argument '-'"},
      {{"--"}, "unknown argument '--'"},
      {{""}, "unknown argument ''"},
      {{"two\nlines"}, "unknown argument 'two?lines'"},
      {{"--repeats", "2"}, "unknown argument '--repeats'"},
      {{"--version", "extra"}, "unexpected argument 'extra'"},
      {{"--help", "--version"}, "unexpected argument '--version'"},
      {{"-h", "-h"}, "unexpected argument '-h'"},
      {{"--repeat", "2", "--help"}, "unexpected argument '--help'"},
      {{"--jobs", "2", "4"}, "unknown argument '4'"},
      // a missing, non-numeric, negative, zero or too large N or J
      {{"--repeat"}, "option '--repeat' needs a number N"},
      {{"--jobs"}, "option '--jobs' needs a number J"},
      {{"--tier"}, "option '--tier' needs a tier name"},
      {{"--repeat", "x"}, "--repeat takes a whole number from 1 to 1000000, not 'x'"},
      {{"--repeat", "2x"}, "--repeat takes a whole number from 1 to 1000000, not '2x'"},
      {{"--repeat", "1.5"}, "--repeat takes a whole number from 1 to 1000000, not '1.5'"},
      {{"--repeat", "-3"}, "--repeat takes a whole number from 1 to 1000000, not '-3'"},
      {{"--repeat", "+3"}, "--repeat takes a whole number from 1 to 1000000, not '+3'"},
      {{"--repeat", "0"}, "--repeat takes a whole number from 1 to 1000000, not '0'"},
      {{"--repeat", "1000001"}, "--repeat takes a whole number from 1 to 1000000, not '1000001'"},
      {{"--repeat=", "2"}, "--repeat takes a whole number from 1 to 1000000, not ''"},
      {{"--jobs", ""}, "--jobs takes a whole number from 1 to 1024, not ''"},
      {{"--jobs", "0"}, "--jobs takes a whole number from 1 to 1024, not '0'"},
      {{"--jobs", "1025"}, "--jobs takes a whole number from 1 to 1024, not '1025'"},
      {{"--jobs=-1"}, "--jobs takes a whole number from 1 to 1024, not '-1'"},
      {{"--jobs", "99999999999999999999"}, "--jobs takes a whole number from 1 to 1024, not '99999999999999999999'"},
      {{"--jobs", " 2"}, "--jobs takes a whole number from 1 to 1024, not ' 2'"},
      // repeated options, in either form
      {{"--repeat", "2", "--repeat", "2"}, "repeated option '--repeat'"},
      {{"--jobs=2", "--repeat", "3", "--jobs", "2"}, "repeated option '--jobs'"},
      {{"--tier", "portable", "--tier=portable"}, "repeated option '--tier'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const ChildRun r = run_leaving_the_file_alone(dir_, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("kxpi: ") + c.named + "; " + USAGE + "\n");
    expect_nothing_computed(r);
  }
}

// A tier that is no tier, or one the CPU does not run: refused with the tiers
// that do run here, exit 2, nothing computed.
TEST_F(WholeRun, UnknownTierIsRefusedNamingTheTiersThatRun) {
  for (const char* name : {"bogus", "Portable", "avx", ""}) {
    SCOPED_TRACE(name);
    const ChildRun r = run_leaving_the_file_alone(dir_, {"--tier", name});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const std::string head = std::string("kxpi: tier '") + name + "' is not one that runs here (portable";
    const std::string tail = std::string("); ") + USAGE + "\n";
    EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
    EXPECT_TRUE(r.err.size() > tail.size() && r.err.compare(r.err.size() - tail.size(), tail.size(), tail) == 0)
        << r.err;
    expect_nothing_computed(r);
  }
}

#ifndef KXPI_SANITIZED_RUN
const char* const BANNER = "kxpi: 1048556 digits of pi\n";

// The second line of a file error, on standard error.
std::string file_reason(int err) { return std::string("kxpi: kx_pi.txt: ") + strerror(err) + "\n"; }

// The fixed line on standard output, the system's reason on standard error,
// which differs with the cause.
TEST_F(WholeRun, FileCannotBeCreated) {
  const struct {
    const char* what;
    int err;
  } cases[] = {{"a directory named kx_pi.txt", EISDIR}, {"kx_pi.txt a link into a missing directory", ENOENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_ / "kx_pi.txt");
    if (c.err == EISDIR)
      std::filesystem::create_directory(dir_ / "kx_pi.txt");
    else
      std::filesystem::create_symlink("missing/kx_pi.txt", dir_ / "kx_pi.txt");
    const ChildRun r = run_kxpi(dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(BANNER) + "file open error!\n");
    EXPECT_EQ(r.err, file_reason(c.err));
  }
}

TEST_F(WholeRun, FileCannotBeWritten) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full (a Linux device) to fail the writes";
  std::filesystem::create_symlink("/dev/full", dir_ / "kx_pi.txt");
  const ChildRun r = run_kxpi(dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(BANNER) + "file write error!\n");
  EXPECT_EQ(r.err, file_reason(ENOSPC));
}

// The smallest address-space limit (in steps of 1 MB) at which the program
// gets as far as its banner, then 2 MB more: enough for the two result vectors
// (0.5 MB each), not for the 8 MB number area.
TEST_F(WholeRun, MemoryRefused) {
#ifndef __linux__
  GTEST_SKIP() << "RLIMIT_AS is enforced on Linux only";
#endif
#ifdef KXPI_EMULATOR
  GTEST_SKIP() << "under an emulator RLIMIT_AS limits the emulator's address space, not the program's";
#endif
  rlim_t limit = 0;
  for (rlim_t mb = 4; mb <= 256; mb++) {
    RunOptions o;
    o.as_limit = mb << 20;
    const ChildRun probe = run_kxpi(dir_, o);
    if (probe.out.rfind(BANNER, 0) == 0) {
      limit = (mb + 2) << 20;
      break;
    }
  }
  ASSERT_GT(limit, 0u) << "the program never started under an address-space limit";
  RecordProperty("address_space_limit_mb", std::to_string(limit >> 20));
  RunOptions o;
  o.as_limit = limit;
  const ChildRun r = run_kxpi(dir_, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(BANNER) + "Memory Allocation Failure!\n");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "kx_pi.txt"));
}

// ---- console faults ----

// A console that takes nothing: the run stops after the banner's failed write,
// exit 1, and no file is written.
void expect_console_failure(const std::filesystem::path& dir, Console console) {
  RunOptions o;
  o.console = console;
  EXPECT_EQ(run_kxpi(dir, o).status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "kx_pi.txt"));
}

TEST_F(WholeRun, ConsoleIsAFullDevice) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full (a Linux device)";
  expect_console_failure(dir_, Console::DevFull);
}

TEST_F(WholeRun, ConsoleIsClosed) { expect_console_failure(dir_, Console::Closed); }

// A file size limit below the file's 1154467 bytes: the short write is a write
// error (no death by SIGXFSZ), and what was written is the start of the true file.
TEST_F(WholeRun, FileSizeLimit) {
  const ChildRun sound = run_kxpi(dir_);
  ASSERT_EQ(sound.status, 0);
  const std::string full = read_file(dir_ / "kx_pi.txt");
  ASSERT_EQ(sha256_hex(full), PI_FILE_SHA256);
  std::filesystem::remove(dir_ / "kx_pi.txt");

  RunOptions o;
  o.fsize_limit = 500000;
  const ChildRun r = run_kxpi(dir_, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(BANNER) + "file write error!\n");
  EXPECT_EQ(r.err, file_reason(EFBIG));
  const std::string part = read_file(dir_ / "kx_pi.txt");
  EXPECT_EQ(part.size(), 500000u);
  EXPECT_TRUE(part == full.substr(0, part.size())) << "the written bytes are not a prefix of the true file";
}

// ---- the two self-checks, on test builds with one backward transform disturbed ----

#ifdef KXPI_FAULT_ROUND_BINARY
// A fault that a check must stop: the banner and the check's message, exit 1,
// and an earlier run's kx_pi.txt left as it was.
void expect_stopped(const std::filesystem::path& dir, const char* binary, const std::string& message) {
  {
    std::ofstream f(dir / "kx_pi.txt", std::ios::binary);
    f << "PI=3.\n\nan earlier run's file\n";
  }
  const std::string old = read_file(dir / "kx_pi.txt");
  RunOptions o;
  o.binary = binary;
  const ChildRun r = run_kxpi(dir, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(BANNER) + message);
  EXPECT_TRUE(read_file(dir / "kx_pi.txt") == old);
}

// 0.3 off in one place: the round-off check stops the run in the product.
TEST_F(WholeRun, RoundOffFaultStopsTheRun) { expect_stopped(dir_, KXPI_FAULT_ROUND_BINARY, "error05\n"); }

// A whole unit off in one place (distance 0, invisible to the round-off check):
// the digits are wrong, and the digit check stops the run before the file is opened.
TEST_F(WholeRun, WrongDigitsAreNeverWritten) {
  expect_stopped(dir_, KXPI_FAULT_DIGIT_BINARY, "digit check error!\n");
}

#ifdef KXPI_ROUNDOFF_BINARY
// The tiers of the build up to the one this CPU runs, as --version names it.
std::vector<std::string> running_tiers(const std::filesystem::path& dir) {
  RunOptions v;
  v.args = {"--version"};
  const std::string best = tier_of_version(run_kxpi(dir, v).out);
  std::vector<std::string> run;
  for (const std::string& t : built_tiers()) {
    run.push_back(t);
    if (t == best) return run;
  }
  ADD_FAILURE() << "--version names no tier of the build as the one this CPU runs";
  return {};
}

// The largest distance from an integer that any product of a sound run
// reaches, on each tier this CPU runs: the margin every product keeps below
// ROUND_LIMIT (0.25).  Recorded as a test property; a sound run stays at 0.125.
TEST_F(WholeRun, LargestRoundOffDistanceOnEachTier) {
  for (const std::string& t : running_tiers(dir_)) {
    SCOPED_TRACE(t);
    RunOptions o;
    o.binary = KXPI_ROUNDOFF_BINARY;
    o.args = {"--tier", t};
    const ChildRun r = run_kxpi(dir_, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(sha256_hex(read_file(dir_ / "kx_pi.txt")), PI_FILE_SHA256);
    double largest = -1;
    ASSERT_EQ(std::sscanf(r.err.c_str(), "largest round-off distance %lf", &largest), 1) << r.err;
    RecordProperty("largest_roundoff_" + t, std::to_string(largest));
    EXPECT_GT(largest, 0.0);
    EXPECT_LE(largest, 0.125);
  }
}
#endif

// 0.2 off in the same place: rounded away, the run is sound.
TEST_F(WholeRun, RoundOffWithinTheLimitIsSound) {
  RunOptions o;
  o.binary = KXPI_FAULT_SMALL_BINARY;
  const ChildRun r = run_kxpi(dir_, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(is_sound_output(r.out)) << r.out;
  EXPECT_EQ(sha256_hex(read_file(dir_ / "kx_pi.txt")), PI_FILE_SHA256);
}
#endif


// ---- repeated and simultaneous runs ----

// Seconds of a "time is <s> sec." tail, or -1.
double seconds_of(const std::string& text, const std::string& head) {
  if (text.rfind(head, 0) != 0) return -1;
  double s = -1;
  char end[8] = "";
  if (std::sscanf(text.c_str() + head.size(), "time is %lf sec%7s", &s, end) != 2 || std::string(end) != ".") return -1;
  return s;
}

// --repeat and --jobs: the banner, one line per run naming it (each job and
// run once), a summary whose fastest, median and slowest are those of the
// lines, the file written once (the open-counting build says how often) with
// the digest, exit 0.
TEST_F(WholeRun, RepeatedAndSimultaneousRuns) {
  const struct {
    std::vector<std::string> args;
    int jobs, repeat;
  } cases[] = {
#ifdef KXPI_EMULATOR  // where a run takes a minute: one case of each option
      {{"--repeat", "2"}, 1, 2},
      {{"--jobs", "2"}, 2, 1},
#else
      {{"--repeat", "3"}, 1, 3},
      {{"--jobs", "3", "--repeat", "2"}, 3, 2},
      {{"--repeat=2", "--tier", "portable", "--jobs=2"}, 2, 2},
      {{"--jobs", "1"}, 1, 1},
#endif
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    std::filesystem::remove(dir_ / "kx_pi.txt");
    RunOptions o;
#ifdef KXPI_OPEN_COUNT_BINARY
    o.binary = KXPI_OPEN_COUNT_BINARY;
    const std::string err = "kx_pi.txt opened 1 times\n";
#else
    const std::string err = "";
#endif
    o.args = c.args;
    const ChildRun r = run_kxpi(dir_, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(sha256_hex(read_file(dir_ / "kx_pi.txt")), PI_FILE_SHA256);
    const std::vector<std::string> lines = lines_of(r.out);
    const int runs = c.jobs * c.repeat;
    ASSERT_EQ((int)lines.size(), runs + 2) << r.out;
    EXPECT_EQ(lines[0] + "\n", BANNER);
    std::vector<double> times;
    for (int j = 1; j <= c.jobs; j++)
      for (int k = 1; k <= c.repeat; k++) {
        const std::string label =
            c.jobs > 1 ? "job " + std::to_string(j) + " run " + std::to_string(k) + ": " : "run " + std::to_string(k) + ": ";
        int seen = 0;
        for (size_t i = 1; i + 1 < lines.size(); i++) {
          const double t = seconds_of(lines[i], label);
          if (t >= 0) {
            seen++;
            times.push_back(t);
          }
        }
        EXPECT_EQ(seen, 1) << "the line of " << label << " in:\n" << r.out;
      }
    ASSERT_EQ((int)times.size(), runs);
    std::sort(times.begin(), times.end());
    const double median = runs % 2 ? times[runs / 2] : (times[runs / 2 - 1] + times[runs / 2]) / 2;
    double fastest = -1, mid = -1, slowest = -1;
    int n = 0;
    char word[8] = "";
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%d %7s fastest %lf sec., median %lf sec., slowest %lf sec.", &n, word,
                          &fastest, &mid, &slowest),
              5)
        << lines.back();
    EXPECT_EQ(n, runs);
    EXPECT_EQ(std::string(word), runs == 1 ? "run:" : "runs:");
    EXPECT_EQ(fastest, times.front());
    EXPECT_EQ(slowest, times.back());
    EXPECT_NEAR(mid, median, 0.0051);  // the lines are rounded to hundredths before the mean of two is taken here
  }
}

// Memory for one computation but not for three at once: the job that cannot
// have its areas (or the thread that cannot be made) stops every job with
// "Memory Allocation Failure!", exit 1.
TEST_F(WholeRun, JobsBeyondTheMemoryStopWithTheMessage) {
#ifndef __linux__
  GTEST_SKIP() << "RLIMIT_AS is enforced on Linux only";
#endif
#ifdef KXPI_EMULATOR
  GTEST_SKIP() << "under an emulator RLIMIT_AS limits the emulator's address space, not the program's";
#endif
  // The smallest limit, in MB, under which one run is sound.
  rlim_t lo = 8, hi = 1024;
  while (hi - lo > 1) {
    RunOptions o;
    o.as_limit = ((lo + hi) / 2) << 20;
    (run_kxpi(dir_, o).status == 0 ? hi : lo) = (lo + hi) / 2;
  }
  RecordProperty("address_space_for_one_run_mb", std::to_string(hi));
  RunOptions o;
  o.as_limit = (hi + 4) << 20;
  o.args = {"--jobs", "3"};
  const ChildRun r = run_kxpi(dir_, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_GE(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0] + "\n", BANNER);
  const std::string& last = lines.back();
  const std::string message = "Memory Allocation Failure!";
  EXPECT_TRUE(last == message || last == "job 1 run 1: " + message || last == "job 2 run 1: " + message ||
              last == "job 3 run 1: " + message)
      << r.out;
}

#ifdef KXPI_FAULT_ROUND_BINARY
// One fault in one of three jobs (the first large backward transform of the
// process, in run 1 of whichever job reaches it first): the run's lines so
// far, then its job and run with the fixed message as the last line, exit 1.
TEST_F(WholeRun, FaultInOneJobStopsEveryJob) {
  RunOptions o;
  o.binary = KXPI_FAULT_ROUND_BINARY;
  o.args = {"--jobs", "3", "--repeat", "2"};
  const ChildRun r = run_kxpi(dir_, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_GE(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0] + "\n", BANNER);
  const std::string& last = lines.back();
  EXPECT_TRUE(last == "job 1 run 1: error05" || last == "job 2 run 1: error05" || last == "job 3 run 1: error05")
      << r.out;
  for (size_t i = 1; i + 1 < lines.size(); i++)
    EXPECT_NE(lines[i].find(": time is "), std::string::npos) << "line " << i << " of:\n" << r.out;
  // The faulty job never finished run 1.
  EXPECT_EQ(r.out.find(last.substr(0, last.size() - 7) + "time is"), std::string::npos) << r.out;
}

// Repeated runs stop at the first that fails, with its number: a fault the
// digit check finds in run 1 leaves an earlier file as it was.
TEST_F(WholeRun, FirstFailingRunIsNamed) {
  {
    std::ofstream f(dir_ / "kx_pi.txt", std::ios::binary);
    f << "PI=3.\n\nan earlier run's file\n";
  }
  RunOptions o;
  o.binary = KXPI_FAULT_DIGIT_BINARY;
  o.args = {"--repeat", "2"};
  const ChildRun r = run_kxpi(dir_, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(BANNER) + "run 1: digit check error!\n");
  EXPECT_EQ(read_file(dir_ / "kx_pi.txt"), "PI=3.\n\nan earlier run's file\n");
}
#endif

#endif  // KXPI_SANITIZED_RUN

}  // namespace
