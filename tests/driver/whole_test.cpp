// The whole program, run as a child process in a fresh directory: the digit
// file's digest, the console output, the exit status, the peak memory, and the
// fault paths (file cannot be created, cannot be written, memory refused).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#ifndef KXPI_BINARY
#error "KXPI_BINARY must name the kxpi executable"
#endif

namespace {

struct ChildRun {
  int status = -1;      // exit status, or -1 if not a normal exit
  std::string out;      // standard output
  long maxrss_kb = 0;   // peak resident set of the child
};

// Runs kxpi in dir with standard output captured; as_limit > 0 caps the
// child's address space (bytes) before exec.
ChildRun run_kxpi(const std::filesystem::path& dir, rlim_t as_limit = 0) {
  const std::filesystem::path out_path = dir.parent_path() / (dir.filename().string() + ".stdout");
  ChildRun r;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(101);
    int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0) _exit(102);
    if (as_limit > 0) {
      struct rlimit lim = {as_limit, as_limit};
      if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(103);
    }
    execl(KXPI_BINARY, KXPI_BINARY, (char*)nullptr);
    _exit(104);
  }
  int st = 0;
  struct rusage ru {};
  if (pid < 0 || wait4(pid, &st, 0, &ru) != pid) return r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.maxrss_kb = ru.ru_maxrss;
  std::ifstream f(out_path);
  std::stringstream ss;
  ss << f.rdbuf();
  r.out = ss.str();
  std::filesystem::remove(out_path);
  return r;
}

std::string sha256_of(const std::filesystem::path& file) {
  const std::string cmd = "sha256sum '" + file.string() + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return "";
  char buf[128] = {0};
  std::string s = fgets(buf, sizeof buf, p) ? std::string(buf) : "";
  pclose(p);
  return s.substr(0, 64);
}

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

const char* const BANNER = "kxpi: 1048556 digits of pi\n";

// A replaced file of longer junk, the digest from two independent computations
// of pi, and the program's whole console output.
TEST_F(WholeRun, DigitsOfPi) {
  {
    std::ofstream junk(dir_ / "kx_pi.txt", std::ios::binary);
    junk << std::string(3000000, '7');
  }
  const ChildRun r = run_kxpi(dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::regex_match(r.out, std::regex("kxpi: 1048556 digits of pi\ntime is [0-9]+\\.[0-9][0-9] sec\\.\n")))
      << r.out;
  std::ifstream f(dir_ / "kx_pi.txt", std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string text = ss.str();
  EXPECT_EQ(text.size(), 1154467u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 22022);
  EXPECT_EQ(text.substr(0, 30), "PI=3.\n\n1415926535 8979323846 2");
  EXPECT_EQ(sha256_of(dir_ / "kx_pi.txt"), "3dbdb97a128cb0dfaecd7de40106a3bc5103e2e974cb202b0720c4737a7531bf");
  // Two result vectors, the number area, the FFT scratch and the digit buffer
  // come to about 19.8 MB; the rest is the program image and the C library.
  RecordProperty("peak_resident_kb", std::to_string(r.maxrss_kb));
  EXPECT_LE(r.maxrss_kb, 24L * 1024);
  EXPECT_GT(r.maxrss_kb, 17L * 1024) << "the work areas were not all touched?";
}

TEST_F(WholeRun, FileCannotBeCreated) {
  std::filesystem::create_directory(dir_ / "kx_pi.txt");
  const ChildRun r = run_kxpi(dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(BANNER) + "file open error!\n");
}

TEST_F(WholeRun, FileCannotBeWritten) {
  std::filesystem::create_symlink("/dev/full", dir_ / "kx_pi.txt");
  const ChildRun r = run_kxpi(dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(BANNER) + "file write error!\n");
}

// The smallest address-space limit (in steps of 1 MB) at which the program
// gets as far as its banner, then 2 MB more: enough for the two result vectors
// (0.5 MB each), not for the 8 MB number area.
TEST_F(WholeRun, MemoryRefused) {
  rlim_t limit = 0;
  for (rlim_t mb = 4; mb <= 256; mb++) {
    const ChildRun probe = run_kxpi(dir_, mb << 20);
    if (probe.out.rfind(BANNER, 0) == 0) {
      limit = (mb + 2) << 20;
      break;
    }
  }
  ASSERT_GT(limit, 0u) << "the program never started under an address-space limit";
  RecordProperty("address_space_limit_mb", std::to_string(limit >> 20));
  const ChildRun r = run_kxpi(dir_, limit);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(BANNER) + "Memory Allocation Failure!\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "kx_pi.txt"));
}

}  // namespace
