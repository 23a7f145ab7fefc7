// veltrano-table run as a user runs it: output streams and exit codes.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// Runs veltrano-table with arguments as a shell reads them; none of the test
// arguments holds a quote that would end the program's path.
TRun RunTable(const std::string& args) {
  return Run({"/bin/sh", "-c",
              std::string(VELTRANO_TABLE_LAUNCHER) + " '" + VELTRANO_TABLE_EXE + "' " + args});
}

// The table's texts are the calculation's; here only their layout: the
// heading line, columns two blanks apart and as wide as their widest text,
// marked texts kept whole, no blank at a line's end.
TEST(CliTest, PrintsTheTableAligned) {
  const TRun run = RunTable("--pre 64,16,8,4 8.0");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(run.out.substr(at, end - at));
  ASSERT_EQ(lines.size(), 14u) << run.out;
  // clang-format off
  EXPECT_EQ(lines[0], "baud     div64_bdiv  div64_error%  div16_bdiv  div16_error%  div8_bdiv  div8_error%  div4_bdiv  div4_error%");
  EXPECT_EQ(lines[1], "300      415          0.0          1665         0.0          3332        0.0         *6665*      0.0");
  EXPECT_EQ(lines[9], "57600    1           * 8.5*        7           * 8.5*        16         * 2.1*       33         * 2.1*");
  EXPECT_EQ(lines[13], "1000000  *-1*        *             *-1*        *             0           0.0         1           0.0");
  // clang-format on
}

TEST(CliTest, PrintsJson) {
  const TRun run = RunTable("--json --bits 8 --pre=none --decimal-separator , -- 1,8432");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(
      run.out,
      "{\"fosc\": 1843200, \"divmask\": 255, \"columns\": [\"baud\"], \"rows\": "
      "[[\"300\"], [\"600\"], [\"1200\"], [\"2400\"], [\"4800\"], [\"9600\"], [\"19200\"], "
      "[\"38400\"], [\"57600\"], [\"115200\"], [\"250000\"], [\"500000\"], [\"1000000\"]]}\n");

  const TRun quoted = RunTable("--json --decimal-separator '\"' '19\"6608'");
  EXPECT_EQ(quoted.exit_code, 0);
  EXPECT_NE(quoted.out.find("\"columns\": [\"baud\", \"div16_bdiv\", \"div16_error%\"], "
                            "\"rows\": [[\"300\", \"4095\", \" 0\\\"0\"]"),
            std::string::npos)
      << quoted.out;
}

TEST(CliTest, FailuresGoToStandardErrorWithExitCode1) {
  const struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"-- abc", "'abc' is not a valid floating point value.\n"},
      {"-- -3000", "Range check error.\n"},
      {"--decimal-separator , 1.5", "'1.5' is not a valid floating point value.\n"},
  };
  for (const auto& c : cases) {
    const TRun run = RunTable(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.args;
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
  }
}

TEST(CliTest, UsageErrorsExitWith2) {
  for (const char* args :
       {"", "--frobnicate 8.0", "--bits 7 8.0", "--bits 17 8.0", "--bits 1x 8.0", "--pre 32 8.0",
        "--pre 16, 8.0", "--pre", "-1.0", "8.0 extra", "--decimal-separator ab 8.0"}) {
    const TRun run = RunTable(args);
    EXPECT_EQ(run.exit_code, 2) << args;
    EXPECT_EQ(run.out, "") << args;
    EXPECT_NE(run.err.find("usage: veltrano-table"), std::string::npos) << args;
  }
  const TRun help = RunTable("--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("usage: veltrano-table"), std::string::npos);
  // -h is the short form, and the usage names it.
  EXPECT_NE(help.out.find("-h, --help"), std::string::npos);
  const TRun short_help = RunTable("-h");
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

TEST(CliTest, DecimalSeparatorIsOnePrintableCharacterOutsideTheNumberGrammar) {
  for (const char* refused :
       {"0", "5", "9", "+", "-", "e", "E", " ", "\t", "\x7f", "\xe9", "\xc3\xa9", "ab", ""}) {
    const TRun run = RunTableArgs({"--decimal-separator", refused, "8505"});
    EXPECT_EQ(run.exit_code, 2) << refused;
    EXPECT_EQ(run.out, "") << refused;
    EXPECT_EQ(run.err.rfind("veltrano-table: --decimal-separator takes one printable ASCII "
                            "character other than a digit, +, -, e, E or the blank, not '",
                            0),
              0u)
        << run.err;
  }
  // The first and the last printable character besides the blank.
  for (const char* accepted : {"!", "~"}) {
    const TRun run = RunTableArgs({"--decimal-separator", accepted, std::string("8") + accepted});
    EXPECT_EQ(run.exit_code, 0) << accepted;
    EXPECT_NE(run.out.find(std::string("300      1665         0") + accepted + "0\n"),
              std::string::npos)
        << run.out;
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
