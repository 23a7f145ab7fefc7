// The SDK's call that --code c prints for a chip set through its SDK: each
// block compiled for the host against a header of the SDK's declarations
// written for the test (the function records what it is called with) and
// run, it calls the function once with the UART's instance and the rate
// asked; its comment names the driver and gives the setting, rate, error
// and fault word that the detail view shows for that driver.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "code_harness.hpp"

namespace veltrano::test::code {
namespace {

struct TCallCase {
  const char* name;
  std::vector<std::string> generator;
  std::string mhz;
  std::string rates;
  // The driver whose call it is, as the detail view's columns name it.
  std::string driver;
  // The SDK's declarations, the function recording its arguments, and the
  // printf of the calls made, the instance and the rate.
  std::string host_prelude;
  std::string host_print;
  // What host_print prints of the instance.
  std::string instance;
};

void PrintTo(const TCallCase& c, std::ostream* os) {
  *os << c.name;
}

// The detail view's cells of one row, by heading.
struct TDetailRow {
  std::vector<std::string> headings;
  std::vector<std::string> cells;
  std::string At(const std::string& heading) const {
    for (size_t i = 0; i < headings.size(); ++i) {
      if (headings[i] == heading) return cells.at(i);
    }
    ADD_FAILURE() << "no column " << heading;
    return {};
  }
};

// The cells of a CSV line (RFC 4180: ended by CR LF), none quoted.
std::vector<std::string> CsvCells(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  return cells;
}

std::vector<TDetailRow> DetailRows(const TCallCase& c) {
  std::vector<std::string> args = c.generator;
  args.insert(args.end(), {"--csv", "--detail", "--rates", c.rates, c.mhz});
  const cli::TOutcome run = RunArgs(args);
  EXPECT_EQ(run.exit_code, 0) << run.message;
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);
  const std::vector<std::string> headings = CsvCells(line);
  std::vector<TDetailRow> rows;
  while (std::getline(lines, line)) rows.push_back({headings, CsvCells(line)});
  return rows;
}

// What a block's comment says of the driver's setting, after its name and
// version: the detail view's figures of that driver for the row.
std::string ExpectedSetting(const TDetailRow& row, const std::string& driver) {
  std::string reg_heading;
  for (const std::string& h : row.headings) {
    if (h.starts_with(driver + "_") && h != driver + "_rate" && h != driver + "_error%" &&
        h != driver + "_fault") {
      reg_heading = h;
    }
  }
  const std::string reg = row.At(reg_heading);
  if (reg == "-") return "no setting known for this rate";
  std::string text = reg_heading.substr(driver.size() + 1) + " " + reg + ", " +
                     row.At(driver + "_rate") + " baud, error " + row.At(driver + "_error%") +
                     " %";
  const std::string fault = row.At(driver + "_fault");
  if (fault != "no") text += ", the word " + fault + " written";
  return text;
}

class SdkCall : public ::testing::TestWithParam<TCallCase> {};

TEST_P(SdkCall, CallsTheSdkWithTheRateAndShowsItsSetting) {
  const TCallCase& c = GetParam();
  std::vector<std::string> args = c.generator;
  args.insert(args.end(), {"--rates", c.rates, "--code", "c", c.mhz});
  const cli::TOutcome run = RunArgs(args);
  ASSERT_EQ(run.exit_code, 0) << run.message;
  std::vector<std::string> comments;
  std::vector<std::string> blocks;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("/* ")) {
      comments.push_back(line);
      blocks.emplace_back();
    } else if (!line.empty()) {
      blocks.back() += line + "\n";
    }
  }
  const std::vector<std::string> rates = CsvCells(c.rates);
  const std::vector<TDetailRow> rows = DetailRows(c);
  ASSERT_EQ(blocks.size(), rates.size());
  ASSERT_EQ(rows.size(), rates.size());
  const TScratch scratch;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const std::string where = std::string(c.name) + " " + rates[i];
    const std::string& comment = comments[i];
    EXPECT_TRUE(comment.starts_with("/* " + rates[i] + " baud at " + c.mhz + " MHz, as " +
                                    c.driver + " programs it ("))
        << where << ": " << comment;
    const size_t figures = comment.rfind("): ");
    ASSERT_NE(figures, std::string::npos) << comment;
    EXPECT_EQ(comment.substr(figures + 3), ExpectedSetting(rows[i], c.driver) + " */") << where;
    std::string out;
    const std::string host =
        scratch.Write("host.c", "#include <stdint.h>\n#include <stdio.h>\n" + c.host_prelude +
                                    "int main(void) {\n" + blocks[i] + c.host_print +
                                    "\nreturn 0;\n}\n");
    ASSERT_TRUE(RunCommand(std::string(VELTRANO_HOST_CC) + " -std=c11 -Wall -Werror -o " +
                               scratch.Path("host") + " " + host,
                           out))
        << where << "\n" << blocks[i] << out;
    ASSERT_TRUE(RunCommand(scratch.Path("host"), out)) << where;
    EXPECT_EQ(out, "1 " + c.instance + " " + rates[i] + "\n") << where << "\n" << blocks[i];
  }
}

// ESP-IDF: esp_err_t uart_set_baudrate(uart_port_t, uint32_t), uart_port_t
// an int, the ports UART_NUM_0 to UART_NUM_2.
const std::string kEspIdfHost =
    "typedef int esp_err_t;\ntypedef int uart_port_t;\n"
    "#define UART_NUM_0 (0)\n#define UART_NUM_1 (1)\n#define UART_NUM_2 (2)\n"
    "static int calls, port = -1;\nstatic uint32_t rate;\n"
    "esp_err_t uart_set_baudrate(uart_port_t uart_num, uint32_t baudrate) {\n"
    "  ++calls; port = uart_num; rate = baudrate; return 0;\n}\n";
const std::string kEspIdfPrint = "printf(\"%d %d %lu\\n\", calls, port, (unsigned long)rate);";

// The Pico SDK: uint uart_set_baudrate(uart_inst_t *, uint), the
// instances uart0 and uart1 pointers to an incomplete type.
const std::string kPicoHost =
    "typedef unsigned int uint;\ntypedef struct uart_inst uart_inst_t;\n"
    "struct uart_inst { int index; };\nstatic struct uart_inst instances[2] = {{0}, {1}};\n"
    "#define uart0 (&instances[0])\n#define uart1 (&instances[1])\n"
    "static int calls, port = -1;\nstatic uint rate;\n"
    "uint uart_set_baudrate(uart_inst_t *uart, uint baudrate) {\n"
    "  ++calls; port = uart->index; rate = baudrate; return baudrate;\n}\n";
const std::string kPicoPrint = "printf(\"%d %d %u\\n\", calls, port, rate);";

// The esp8266/Arduino core: void uart_set_baudrate(uart_t *, int) on the
// handle uart_init returned, here UART0's.
const std::string kEsp8266Host =
    "typedef struct uart_ uart_t;\nstruct uart_ { int uart_nr; };\n"
    "static uart_t uart0_handle = {0};\nstatic uart_t *uart = &uart0_handle;\n"
    "static int calls, port = -1, rate;\n"
    "void uart_set_baudrate(uart_t *u, int baud_rate) {\n"
    "  ++calls; port = u->uart_nr; rate = baud_rate;\n}\n";
const std::string kEsp8266Print = "printf(\"%d %d %d\\n\", calls, port, rate);";

INSTANTIATE_TEST_SUITE_P(
    Sdks, SdkCall,
    ::testing::Values(
        // 300 Bd: ESP-IDF's cut CLKDIV, not the nearest; 2 MBd at 1 MHz: a
        // whole part 0, a fault word.
        TCallCase{"esp32 at 80 MHz", {"--generator", "esp32"}, "80", "300,115200,5000000",
                  "ESP-IDF", kEspIdfHost, kEspIdfPrint, "0"},
        TCallCase{"esp32 at 1 MHz", {"--generator", "esp32"}, "1", "9600,2000000", "ESP-IDF",
                  kEspIdfHost, kEspIdfPrint, "0"},
        TCallCase{"esp32-s3 at 40 MHz", {"--generator", "esp32-s3"}, "40", "50,115200",
                  "ESP-IDF", kEspIdfHost, kEspIdfPrint, "0"},
        TCallCase{"esp32-c3 at 80 MHz", {"--generator", "esp32-c3"}, "80", "9600", "ESP-IDF",
                  kEspIdfHost, kEspIdfPrint, "0"},
        // Above the clock, beyond IBRD: the SDK's clamps.
        TCallCase{"rp2040 at 125 MHz", {"--generator", "rp2040"}, "125", "1,115200,10000000",
                  "pico-sdk", kPicoHost, kPicoPrint, "0"},
        // 1 Bd: no setting known.
        TCallCase{"esp8266 at 80 MHz", {"--generator", "esp8266"}, "80", "1,115200",
                  "esp8266-core", kEsp8266Host, kEsp8266Print, "0"}),
    [](const ::testing::TestParamInfo<TCallCase>& info) {
      std::string name;
      for (const char ch : std::string(info.param.name)) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      }
      return name;
    });

}  // namespace
}  // namespace veltrano::test::code
