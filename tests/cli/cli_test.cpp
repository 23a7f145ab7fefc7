// veltrano-table run as a user runs it: what needs a process of its own, the
// output streams and exit codes, write failures and the escaping of control
// bytes on standard error. What the program prints is its run core's, tested
// in views_test.cpp and corpus_test.cpp.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run.hpp"

// Words put before the program's path to run it, separated by blanks: the
// emulator when the tests run on another processor than the build machine.
#ifndef VELTRANO_TABLE_LAUNCHER
#define VELTRANO_TABLE_LAUNCHER ""
#endif

namespace {

struct TRun {
  int exit_code = -1;  // 128 + the signal's number when a signal ended the program
  std::string out;
  std::string err;
};

// Where the program's standard output goes and what it may write there.
struct TRunSetup {
  std::string stdout_path;  // empty: a file of the test's own, read back into TRun::out
  rlim_t file_size_limit = RLIM_INFINITY;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::vector<std::string> Launcher() {
  std::vector<std::string> words;
  std::istringstream in(VELTRANO_TABLE_LAUNCHER);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Runs argv[0] with the C locale, standard input from /dev/null and SIGXFSZ at
// its default action, as a shell started from a terminal would.
TRun Run(const std::vector<std::string>& argv, const TRunSetup& setup = {}) {
  // CTest runs the cases as parallel processes: each gets files of its own.
  const std::string dir = ::testing::TempDir() + "veltrano_cli_" + std::to_string(getpid());
  const std::string out = setup.stdout_path.empty() ? dir + "_out.txt" : setup.stdout_path;
  const std::string err = dir + "_err.txt";
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int in_fd = open("/dev/null", O_RDONLY);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 ||
        dup2(err_fd, 2) < 0) {
      _exit(126);
    }
    const rlimit limit{setup.file_size_limit, setup.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    std::signal(SIGXFSZ, SIG_DFL);
    setenv("LC_ALL", "C", 1);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return {};
  TRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (setup.stdout_path.empty()) {
    run.out = ReadFile(out);
    std::remove(out.c_str());
  }
  run.err = ReadFile(err);
  std::remove(err.c_str());
  return run;
}

// Runs veltrano-table with these arguments, each passed as it is.
TRun RunTableArgs(const std::vector<std::string>& args, const TRunSetup& setup = {}) {
  std::vector<std::string> argv = Launcher();
  argv.push_back(VELTRANO_TABLE_EXE);
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, setup);
}

// The program writes what its run core returns: the text on standard output
// and nothing on standard error, the calculation's message as the one line of
// standard error, a usage error's reason as its first line; the exit status
// is the run's.
TEST(CliTest, WritesTheRunToTheStreams) {
  const std::vector<std::string> cases[] = {
      {"--pre", "64,16,8,4", "8.0"},
      {"--json", "--detail", "--pre", "16,8", "16"},
      {"--help"},
      {"--", "abc"},
      {"-1.0"},
      {"--frobnicate", "8.0"},
      {},
  };
  for (const std::vector<std::string>& args : cases) {
    const std::string shown = args.empty() ? "(no arguments)" : args.front();
    setenv("LC_ALL", "C", 1);
    const veltrano::cli::TOutcome outcome = veltrano::cli::RunTable(args);
    const TRun run = RunTableArgs(args);
    EXPECT_EQ(run.exit_code, outcome.exit_code) << shown;
    EXPECT_EQ(run.out, outcome.out) << shown;
    switch (outcome.exit_code) {
      case veltrano::cli::kPrinted:
        EXPECT_EQ(run.err, "") << shown;
        break;
      case veltrano::cli::kCalculationFailed:
        EXPECT_EQ(run.err, outcome.message + "\n") << shown;
        break;
      default:
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), outcome.message) << shown;
    }
  }
}

// What a usage error writes after its message line, and nothing after it.
constexpr const char* kUsageHint = "Try 'veltrano-table --help' for more information.\n";

// The standard error of a run after its first line.
std::string AfterFirstLine(const TRun& run) {
  return run.err.substr(std::min(run.err.size(), run.err.find('\n') + 1));
}

TEST(CliTest, UsageErrorsExitWith2) {
  const std::vector<std::string> cases[] = {
      {},
      {"--frobnicate", "8.0"},
      {"--bits", "7", "8.0"},
      {"--bits", "17", "8.0"},
      {"--pre", "32", "8.0"},
      {"--pre", "16,", "8.0"},
      {"--pre"},
      {"-1.0"},
      {"8.0", "extra"},
      {"--decimal-separator", "ab", "8.0"},
  };
  for (const std::vector<std::string>& args : cases) {
    const std::string shown = args.empty() ? "(no arguments)" : args.front();
    const TRun run = RunTableArgs(args);
    EXPECT_EQ(run.exit_code, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err.rfind("veltrano-table: ", 0), 0u) << run.err;
    EXPECT_EQ(AfterFirstLine(run), kUsageHint) << shown;
  }
  const TRun help = RunTableArgs({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("usage: veltrano-table"), std::string::npos);
  // -h is the short form, and the usage names it.
  EXPECT_NE(help.out.find("-h, --help"), std::string::npos);
  const TRun short_help = RunTableArgs({"-h"});
  EXPECT_EQ(short_help.exit_code, 0);
  EXPECT_EQ(short_help.out, help.out);
}

TEST(CliTest, WriteFailuresAreReportedWithExitCode3) {
  const TRun whole = RunTableArgs({"--pre", "64,16,8,4", "8.0"});
  ASSERT_EQ(whole.exit_code, 0);
  ASSERT_GT(whole.out.size(), 1024u);
  const TRun help = RunTableArgs({"--help"});
  ASSERT_EQ(help.exit_code, 0);
  ASSERT_GT(help.out.size(), 256u);

  const std::string none;
  const struct {
    std::vector<std::string> args;
    TRunSetup setup;
    const char* err;
    const std::string& on_disk;  // the output's first bytes, up to the size limit
  } cases[] = {
      {{"8.0"},
       {"/dev/full"},
       "veltrano-table: cannot write the table: No space left on device\n",
       none},
      {{"--json", "8.0"},
       {"/dev/full"},
       "veltrano-table: cannot write the table: No space left on device\n",
       none},
      {{"--help"},
       {"/dev/full"},
       "veltrano-table: cannot write the help text: No space left on device\n",
       none},
      {{"--pre", "64,16,8,4", "8.0"},
       {"", 1024},
       "veltrano-table: cannot write the table: File too large\n",
       whole.out},
      {{"--help"},
       {"", 256},
       "veltrano-table: cannot write the help text: File too large\n",
       help.out},
  };
  for (const auto& c : cases) {
    const TRun run = RunTableArgs(c.args, c.setup);
    EXPECT_EQ(run.exit_code, 3) << c.args.back() << " > " << c.setup.stdout_path;
    EXPECT_EQ(run.err, c.err) << c.args.back() << " > " << c.setup.stdout_path;
    if (c.setup.file_size_limit != RLIM_INFINITY) {
      EXPECT_EQ(run.out, c.on_disk.substr(0, c.setup.file_size_limit)) << c.args.back();
    }
  }
}

// Arguments are echoed on standard error; no byte of them may reach the
// terminal as a control code.
TEST(CliTest, StandardErrorShowsControlBytesAsHexEscapes) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
    const char* first_line;
  } cases[] = {
      {{"\x1b]0;pwned\a8.0"}, 1, R"('\x1B]0;pwned\x078.0' is not a valid floating point value.)"},
      {{"\r8.0"}, 1, R"('\x0D8.0' is not a valid floating point value.)"},
      {{"--", "1\t2\x7f"}, 1, R"('1\x092\x7F' is not a valid floating point value.)"},
      {{"\xc3\xa9\x01"}, 1, "'\xc3\xa9\\x01' is not a valid floating point value."},
      {{"--pre", "\x1b[2J", "8.0"},
       2,
       R"(veltrano-table: --pre takes prescalers from 64,16,8,4 or none, not '\x1B[2J')"},
      {{"--bits=\n9", "8.0"},
       2,
       R"(veltrano-table: --bits takes a width from 8 to 16, not '\x0A9')"},
      {{"--x\x1f"}, 2, R"(veltrano-table: unknown option '--x\x1F')"},
      {{"8.0", "\x1b"}, 2, R"(veltrano-table: unexpected argument '\x1B')"},
      {{"--rates", "9600,\x1b[2J", "8"},
       2,
       R"(veltrano-table: --rates takes whole rates from 1 to 33554431 separated by commas, not '\x1B[2J')"},
      {{"--crystals=8,\r1"},
       2,
       R"(veltrano-table: --crystals takes frequencies in MHz, not '\x0D1': '\x0D1' is not a valid floating point value.)"},
  };
  for (const auto& c : cases) {
    const TRun run = RunTableArgs(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.first_line;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_line);
    for (const char byte : run.err) {
      EXPECT_TRUE(byte == '\n' || (static_cast<unsigned char>(byte) >= 32 && byte != 127))
          << c.first_line << ": byte " << static_cast<int>(byte);
    }
  }
}

}  // namespace
