// The C code of --code c-registers for the ESP32, ESP32-S3/C3 and ESP8266
// UARTs (their --code c is the SDK's call, sdk_call_code_test.cpp), on
// the harness of code_harness.hpp: each block compiled for the host only,
// against the names of ESP-IDF's register structures (uart_dev_t's bit
// fields, every register starting with all bits set to show the rest is
// kept) and of the esp8266/Arduino core's USD(u), and run.
#include <cstdint>
#include <string>
#include <vector>

#include "code_fields.hpp"
#include "code_harness.hpp"

namespace veltrano::test::code {
namespace {

class EspressifCode : public CodeCompiles {};

TEST_P(EspressifCode, BuildsAndWritesTheSettingShown) {
  ExpectCodeOfTheSettingShown(GetParam());
}

// ESP32: clk_div holds div_int in bits 19:0 and div_frag in bits 23:20.
std::string Esp32Host(const std::string& n) {
  return "typedef union { struct { unsigned div_int : 20; unsigned div_frag : 4; "
         "unsigned reserved24 : 8; }; unsigned val; } ClkDiv;\n"
         "typedef volatile struct { ClkDiv clk_div; } uart_dev_t;\n"
         "uart_dev_t UART" + n + " = {{.val = 0xFFFFFFFFu}};\n";
}
std::string Esp32Print(const std::string& n) {
  return "printf(\"%08X\\n\", UART" + n + ".clk_div.val);";
}
std::string Esp32Expected(const TShown& s) {
  const std::vector<uint64_t> f = Numbers(s.reg);  // CLKDIV, FRAG, 16
  return Hex8(0xFF000000u | (f.at(1) << 20) | f.at(0)) + "\n";
}

// ESP32-S3/C3: clkdiv holds clkdiv in bits 11:0 and clkdiv_frag in bits
// 23:20; clk_conf holds sclk_div_num in bits 19:12 among its other fields.
std::string Esp32S3Host(const std::string& n) {
  return "typedef union { struct { unsigned clkdiv : 12; unsigned reserved_12 : 8; "
         "unsigned clkdiv_frag : 4; unsigned reserved_24 : 8; }; unsigned val; } ClkDivReg;\n"
         "typedef union { struct { unsigned sclk_div_b : 6; unsigned sclk_div_a : 6; "
         "unsigned sclk_div_num : 8; unsigned rest : 12; }; unsigned val; } ClkConfReg;\n"
         "typedef volatile struct { ClkDivReg clkdiv; ClkConfReg clk_conf; } uart_dev_t;\n"
         "uart_dev_t UART" + n + " = {{.val = 0xFFFFFFFFu}, {.val = 0xFFFFFFFFu}};\n";
}
std::string Esp32S3Print(const std::string& n) {
  return "printf(\"%08X %08X\\n\", UART" + n + ".clkdiv.val, UART" + n + ".clk_conf.val);";
}
std::string Esp32S3Expected(const TShown& s) {
  const std::vector<uint64_t> f = Numbers(s.reg);  // SCLK_DIV_NUM, CLKDIV, FRAG
  return Hex8(0xFF0FF000u | (f.at(2) << 20) | f.at(1)) + " " +
         Hex8(0xFFF00FFFu | (f.at(0) << 12)) + "\n";
}

// ESP8266: USD(u) is UART u's CLKDIV, written whole; the other UART's is
// left as it was.
const std::string kEsp8266Host =
    "unsigned usd[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};\n#define USD(u) usd[(u) & 1]\n";
const std::string kEsp8266Print = "printf(\"%08X %08X\\n\", usd[0], usd[1]);";
std::string Esp8266Expected(const TShown& s) {
  return Hex8(Numbers(s.reg).at(0)) + " FFFFFFFF\n";
}

INSTANTIATE_TEST_SUITE_P(
    Espressif, EspressifCode,
    ::testing::Values(
        TCodeCase{"esp32 UART0 at 80 MHz", {"--generator", "esp32"}, "80",
                  "50,300,9600,115200,5000000", "", "", Esp32Host("0"), Esp32Print("0"),
                  Esp32Expected, "c-registers"},
        TCodeCase{"esp32 UART0 at 1 MHz", {"--generator", "esp32"}, "1", "300,250000", "", "",
                  Esp32Host("0"), Esp32Print("0"), Esp32Expected, "c-registers"},
        TCodeCase{"esp32-s3 UART0 at 40 MHz", {"--generator", "esp32-s3"}, "40",
                  "50,300,9600,115200,1000000", "", "", Esp32S3Host("0"), Esp32S3Print("0"),
                  Esp32S3Expected, "c-registers"},
        TCodeCase{"esp32-c3 UART0 at 80 MHz", {"--generator", "esp32-c3"}, "80", "300,115200",
                  "", "", Esp32S3Host("0"), Esp32S3Print("0"), Esp32S3Expected, "c-registers"},
        TCodeCase{"esp8266 UART0 at 80 MHz", {"--generator", "esp8266"}, "80",
                  "1,300,115200,1000000", "", "", kEsp8266Host, kEsp8266Print, Esp8266Expected,
                  "c-registers"}),
    CaseName);

}  // namespace
}  // namespace veltrano::test::code
