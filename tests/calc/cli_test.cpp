// veltrano-table run as a user runs it: output streams and exit codes.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct TRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Arguments are passed single-quoted; none of the test arguments holds a quote.
TRun RunTable(const std::string& args) {
  // CTest runs the cases as parallel processes: each gets files of its own.
  const std::string dir = ::testing::TempDir() + "veltrano_cli_" + std::to_string(getpid());
  const std::string out = dir + "_out.txt";
  const std::string err = dir + "_err.txt";
  const std::string command = std::string("LC_ALL=C '") + VELTRANO_TABLE_EXE + "' " + args + " >'" +
                              out + "' 2>'" + err + "' </dev/null";
  const int status = std::system(command.c_str());
  TRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

TEST(CliTest, PrintsTheTableAligned) {
  const TRun run = RunTable("--pre 64,16,8,4 8.0");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  // clang-format off
  EXPECT_EQ(run.out,
            "baud     div64_bdiv  div64_error%  div16_bdiv  div16_error%  div8_bdiv  div8_error%  div4_bdiv  div4_error%\n"
            "300      415          0.0          1665         0.0          3332        0.0         *6665*      0.0\n"
            "600      207          0.0          832          0.0          1665        0.0         3332        0.0\n"
            "1200     103          0.1          415          0.1          832         0.0         1665        0.0\n"
            "2400     51           0.1          207          0.1          415         0.1         832         0.0\n"
            "4800     25           0.1          103          0.1          207         0.1         415         0.1\n"
            "9600     12           0.2          51           0.2          103         0.2         207         0.2\n"
            "19200    5           * 8.5*        25           0.2          51          0.2         103         0.2\n"
            "38400    2           * 8.5*        12           0.2          25          0.2         51          0.2\n"
            "57600    1           * 8.5*        7           * 8.5*        16         * 2.1*       33         * 2.1*\n"
            "115200   0           * 8.5*        3           * 8.5*        7          * 8.5*       16         * 2.1*\n"
            "250000   *-1*        *             1            0.0          3           0.0         7           0.0\n"
            "500000   *-1*        *             0            0.0          1           0.0         3           0.0\n"
            "1000000  *-1*        *             *-1*        *             0           0.0         1           0.0\n");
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
      {"-- ' 1 2 '", "' 1 2 ' is not a valid floating point value.\n"},
      {"-- -3000", "Range check error.\n"},
      {"1e13", "Invalid floating point operation.\n"},
      {"1E4930", "Floating point overflow.\n"},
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
}

}  // namespace
