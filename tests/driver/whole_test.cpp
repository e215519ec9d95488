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

// The same run on the portable tier in every layer (the process-wide switch
// thrown before main): the same file.  DigitsOfPi runs the machine's best tier.
TEST_F(WholeRun, DigitsOfPiOnThePortableTier) {
  RunOptions o;
  o.binary = KXPI_PORTABLE_BINARY;
  const ChildRun r = run_kxpi(dir_, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(is_sound_output(r.out)) << r.out;
  EXPECT_EQ(sha256_hex(read_file(dir_ / "kx_pi.txt")), PI_FILE_SHA256);
}

// The peak resident memory of a sound run: two result vectors, the number
// area, the FFT scratch, the digit buffer, the program image and the C library,
// measured at 20524 to 20680 KiB over eight runs (about 20.1 MiB).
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

TEST_F(WholeRun, VersionPrintsNameAndVersion) {
  const ChildRun r = run_leaving_the_file_alone(dir_, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "kxpi " KXPI_VERSION "\n");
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
  EXPECT_EQ(r.out.rfind("usage: kxpi [-h | --help | --version]\n", 0), 0u) << r.out;
  for (const char* part : {"1048556 decimal digits of pi", "kx_pi.txt in the working directory", "Exit status:\n",
                           "\n  0  ", "\n  1  ", "\n  2  "})
    EXPECT_NE(r.out.find(part), std::string::npos) << "no \"" << part << "\" in:\n" << r.out;
  EXPECT_EQ(r.out.back(), '\n');

  const ChildRun h = run_leaving_the_file_alone(dir_, {"-h"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.err, "");
  EXPECT_TRUE(h.out == r.out) << h.out;
}

// Anything else: one line on standard error naming the first argument that
// does not belong and giving the usage, exit 2, nothing on standard output.
TEST_F(WholeRun, WrongCommandLineIsAUsageError) {
  const struct {
    std::vector<std::string> args;
    const char* named;  // how the line names the argument
  } cases[] = {
      {{"--bogus"}, "unknown argument '--bogus'"},
      {{"-x"}, "unknown argument '-x'"},
      {{"help"}, "unknown argument 'help'"},
      {{"--Version"}, "unknown argument '--Version'"},
      {{"-"}, "unknown argument '-'"},
      {{"--"}, "unknown argument '--'"},
      {{""}, "unknown argument ''"},
      {{"two\nlines"}, "unknown argument 'two?lines'"},
      {{"--version", "extra"}, "unexpected argument 'extra'"},
      {{"--help", "--version"}, "unexpected argument '--version'"},
      {{"-h", "-h"}, "unexpected argument '-h'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const ChildRun r = run_leaving_the_file_alone(dir_, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("kxpi: ") + c.named + "; usage: kxpi [-h | --help | --version]\n");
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

#ifdef KXPI_ROUNDOFF_BEST_BINARY
// The largest distance from an integer that any product of a sound run
// reaches, on each tier: the margin every product keeps below ROUND_LIMIT
// (0.25).  Recorded as a test property; a sound run stays at 0.125.
TEST_F(WholeRun, LargestRoundOffDistanceOnEachTier) {
  const struct {
    const char* tier;
    const char* binary;
  } runs[] = {{"best", KXPI_ROUNDOFF_BEST_BINARY}, {"portable", KXPI_ROUNDOFF_PORTABLE_BINARY}};
  for (const auto& t : runs) {
    SCOPED_TRACE(t.tier);
    RunOptions o;
    o.binary = t.binary;
    const ChildRun r = run_kxpi(dir_, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(sha256_hex(read_file(dir_ / "kx_pi.txt")), PI_FILE_SHA256);
    double largest = -1;
    ASSERT_EQ(std::sscanf(r.err.c_str(), "largest round-off distance %lf", &largest), 1) << r.err;
    RecordProperty(std::string("largest_roundoff_") + t.tier, std::to_string(largest));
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

#endif  // KXPI_SANITIZED_RUN

}  // namespace
