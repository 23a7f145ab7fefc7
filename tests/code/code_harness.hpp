// The harness of the code tests: the C code of --code c as a firmware
// builds it and as it runs. Each block compiles with the vendor's own
// compiler and headers where Debian has them (avr-gcc with avr-libc's
// <avr/io.h>, sdcc with its <8051.h>), and, compiled for the host against a
// header of the register names written for the test (the registers as
// variables), leaves in them the values of the setting the crystal view
// shows for that rate (its mode and register text), read independently of
// the code. Each vendor's test file derives a fixture of its own from
// CodeCompiles, whose TEST_P calls ExpectCodeOfTheSettingShown, and
// instantiates it with its families' TCodeCase rows.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltrano/test/run_args.hpp"

namespace veltrano::test::code {

namespace fs = std::filesystem;

// A setting as the crystal view shows it: "U2X=1:16 2.12" (between
// asterisks where not within), its mode's label and its register text.
struct TShown {
  std::string mode;
  std::string reg;
};

// The settings shown, one per rate in order: the crystal view's at the
// clock `mhz`; for a family with its own clock (mhz empty) the detail view's
// best setting of its one mode.
inline std::vector<TShown> ShownSettings(const std::vector<std::string>& generator,
                                         const std::string& rates, const std::string& mhz) {
  std::vector<std::string> args = generator;
  std::vector<TShown> shown;
  if (mhz.empty()) {
    args.insert(args.end(), {"--csv", "--detail", "--rates", rates});
    const cli::TOutcome run = RunArgs(args);
    EXPECT_EQ(run.exit_code, 0) << run.message;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);  // the heading: baud, mode, best_REG, ...
    while (std::getline(lines, line)) {
      std::istringstream cells(line);
      std::string baud, mode, reg;
      std::getline(cells, baud, ',');
      std::getline(cells, mode, ',');
      std::getline(cells, reg, ',');
      shown.push_back({mode, reg});
    }
    return shown;
  }
  args.insert(args.end(), {"--csv", "--rates", rates, "--crystals", mhz});
  const cli::TOutcome run = RunArgs(args);
  EXPECT_EQ(run.exit_code, 0) << run.message;
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);  // the heading
  std::getline(lines, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::istringstream cells(line);
  std::string cell;
  std::getline(cells, cell, ',');  // the crystal
  while (std::getline(cells, cell, ',')) {
    if (cell.find(':') == std::string::npos) break;  // the count
    if (cell.front() == '"') cell = cell.substr(1, cell.size() - 2);
    if (cell.front() == '*') cell = cell.substr(1, cell.size() - 2);
    const size_t colon = cell.find(':');
    shown.push_back({cell.substr(0, colon), cell.substr(colon + 1, cell.rfind(' ') - colon - 1)});
  }
  return shown;
}

// The code of each rate, in order, without its comment line.
inline std::vector<std::string> CodeBlocks(const std::vector<std::string>& generator,
                                    const std::string& rates, const std::string& mhz,
                                    const std::string& lang = "c") {
  std::vector<std::string> args = generator;
  args.insert(args.end(), {"--rates", rates, "--code", lang});
  if (!mhz.empty()) args.push_back(mhz);
  const cli::TOutcome run = RunArgs(args);
  EXPECT_EQ(run.exit_code, 0) << run.message;
  std::vector<std::string> blocks;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("/* ")) {
      blocks.emplace_back();
    } else if (!line.empty()) {
      blocks.back() += line + "\n";
    }
  }
  return blocks;
}

// A scratch folder of the test's own, removed at its end.
class TScratch {
 public:
  TScratch() {
    std::string pattern = (fs::temp_directory_path() / "veltrano-code-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~TScratch() { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) const {
    const fs::path path = fs::path(dir_) / name;
    std::ofstream(path) << text;
    return path.string();
  }
  std::string Path(const std::string& name) const { return (fs::path(dir_) / name).string(); }

 private:
  std::string dir_;
};

// Runs a command of paths of our own (no user text) through the shell;
// its output in `out`, true where it exits with 0.
inline bool RunCommand(const std::string& command, std::string& out) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  out.clear();
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One family's code as a firmware builds it and as it runs.
struct TCodeCase {
  const char* name;
  std::vector<std::string> generator;  // "--generator", "atmega328p"
  std::string mhz;  // empty for a family with its own clock
  std::string rates;
  // The vendor's compiler, "{src}" and "{obj}" standing for the files, and
  // what comes before the block there; an empty command: none to be had.
  std::string target_command;
  std::string target_prelude;
  // For the host: the registers as variables (with their reset values) and
  // the names of their bits, and the printf that shows them after the block.
  std::string host_prelude;
  std::string host_print;
  // What host_print prints for the setting shown.
  std::function<std::string(const TShown&)> expected;
  // The language of --code: c-registers for a chip set through its SDK,
  // whose c is the SDK's call (sdk_call_code_test.cpp).
  std::string lang = "c";
};

inline void PrintTo(const TCodeCase& c, std::ostream* os) {
  *os << c.name;
}

class CodeCompiles : public ::testing::TestWithParam<TCodeCase> {};

// A row's name as GoogleTest takes it: letters and digits, '_' for the rest.
inline std::string CaseName(const ::testing::TestParamInfo<TCodeCase>& info) {
  std::string name;
  for (const char ch : std::string(info.param.name)) {
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name;
}

// Each rate's block: it builds with the vendor's compiler (where the row
// names one) and, run on the host, writes the setting shown.
inline void ExpectCodeOfTheSettingShown(const TCodeCase& c) {
  const std::vector<TShown> shown = ShownSettings(c.generator, c.rates, c.mhz);
  const std::vector<std::string> blocks = CodeBlocks(c.generator, c.rates, c.mhz, c.lang);
  ASSERT_EQ(blocks.size(), shown.size());
  ASSERT_FALSE(blocks.empty());
  const TScratch scratch;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const std::string where = std::string(c.name) + " " + shown[i].mode + ":" + shown[i].reg;
    std::string out;
    if (!c.target_command.empty()) {
      const std::string src = scratch.Write("target.c", c.target_prelude +
                                                            "void set_baud(void) {\n" +
                                                            blocks[i] + "}\n");
      std::string command = c.target_command;
      command.replace(command.find("{src}"), 5, src);
      command.replace(command.find("{obj}"), 5, scratch.Path("target.o"));
      EXPECT_TRUE(RunCommand(command, out)) << where << "\n" << blocks[i] << out;
    }
    const std::string host = scratch.Write(
        "host.c", "#include <stdio.h>\n" + c.host_prelude + "int main(void) {\n" + blocks[i] +
                      c.host_print + "\nreturn 0;\n}\n");
    ASSERT_TRUE(RunCommand(std::string(VELTRANO_HOST_CC) + " -std=c11 -Wall -Werror -o " +
                        scratch.Path("host") + " " + host,
                    out))
        << where << "\n" << blocks[i] << out;
    ASSERT_TRUE(RunCommand(scratch.Path("host"), out)) << where;
    EXPECT_EQ(out, c.expected(shown[i])) << where << "\n" << blocks[i];
  }
}

}  // namespace veltrano::test::code
