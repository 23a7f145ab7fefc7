// The link view of veltrano-table through its run core: the receivers'
// windows as the manuals print them, the reported links, the crystal view of
// a link against the link view, and the refusals of --end and --frame.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "run.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/sampling/frame_timing.hpp"
#include "veltrano/test/formats.hpp"
#include "veltrano/test/run_args.hpp"

namespace {

using veltrano::cli::TOutcome;
using veltrano::test::RunArgs;

// The CSV records of a run as maps from heading to field.
std::vector<std::map<std::string, std::string>> CsvRows(const std::vector<std::string>& args) {
  std::vector<std::string> with_csv = args;
  with_csv.insert(with_csv.begin(), "--csv");
  const TOutcome run = RunArgs(with_csv);
  EXPECT_EQ(run.exit_code, 0) << run.message;
  std::string problem;
  const auto records = veltrano::test::ReadCsv(run.out, &problem);
  EXPECT_TRUE(records.has_value()) << problem;
  std::vector<std::map<std::string, std::string>> rows;
  if (!records || records->empty()) return rows;
  for (size_t r = 1; r < records->size(); ++r) {
    std::map<std::string, std::string> row;
    for (size_t c = 0; c < (*records)[0].size(); ++c) row[(*records)[0][c]] = (*records)[r][c];
    rows.push_back(row);
  }
  return rows;
}

// A decimal text with more digits cut or rounded (half up) to `digits`
// decimals, as a manual prints it: "3.977" -> "3.97" cut, "3.98" rounded.
std::string AtDigits(const std::string& text, size_t digits, bool cut) {
  const size_t dot = text.find('.');
  std::string kept = text.substr(0, dot + (digits == 0 ? 0 : digits + 1));
  if (cut || text[dot + digits + 1] < '5') return kept;
  // Round up: carry through the digits kept.
  for (size_t i = kept.size(); i-- > 0;) {
    if (kept[i] == '.') continue;
    if (kept[i] != '9') {
      ++kept[i];
      return kept;
    }
    kept[i] = '0';
  }
  return "1" + kept;
}

size_t DecimalsOf(std::string_view printed) {
  const size_t dot = printed.find('.');
  return dot == std::string_view::npos ? 0 : printed.size() - dot - 1;
}

// AVR datasheet (ATmega48A/PA/88A/PA/168A/PA/328/P), Table 20-2 (U2X = 0) and
// Table 20-3 (U2X = 1): Rslow and Rfast for D data and parity bits, through
// the link view's window of the receiving end.
TEST(LinkViewTest, AvrReceiverTablesAsPrinted) {
  const struct {
    const char* receiver;
    const char* mode;
    const char* frame;  // D data and parity bits
    const char* slow;
    const char* fast;
    // clang-format off
  } rows[] = {
      {"avr-u2x0", "U2X=0", "5N1", "93.20", "106.67"}, {"avr-u2x0", "U2X=0", "6N1", "94.12", "105.79"},
      {"avr-u2x0", "U2X=0", "7N1", "94.81", "105.11"}, {"avr-u2x0", "U2X=0", "8N1", "95.36", "104.58"},
      {"avr-u2x0", "U2X=0", "9N1", "95.81", "104.14"}, {"avr-u2x0", "U2X=0", "9E1", "96.17", "103.78"},
      {"avr-u2x1", "U2X=1", "5N1", "94.12", "105.66"}, {"avr-u2x1", "U2X=1", "6N1", "94.92", "104.92"},
      {"avr-u2x1", "U2X=1", "7N1", "95.52", "104.35"}, {"avr-u2x1", "U2X=1", "8N1", "96.00", "103.90"},
      {"avr-u2x1", "U2X=1", "9N1", "96.39", "103.53"}, {"avr-u2x1", "U2X=1", "9E1", "96.70", "103.23"},
  };
  // clang-format on
  for (const auto& r : rows) {
    const std::string end = std::string("avr,clock=16,mode=") + r.mode + ",receiver=" + r.receiver;
    const auto csv = CsvRows({"--end", end, "--end", end, "--frame", r.frame, "--rates", "9600"});
    ASSERT_EQ(csv.size(), 2u) << r.frame;
    for (const auto& row : csv) {
      EXPECT_EQ(row.at("receiver"), r.receiver);
      EXPECT_EQ(row.at("slow%"), r.slow) << r.receiver << " " << r.frame;
      EXPECT_EQ(row.at("fast%"), r.fast) << r.receiver << " " << r.frame;
    }
  }
}

// STM32 reference manuals' receiver tolerance tables (RM0090 Tables 144 and
// 145, RM0351 Table 194), through the link view's tolerance% of the
// receiving STM32: its divider whole (BRR[3:0] = 0: 72 MHz / 112500 =
// 40.0 at OVER8 = 0) or not (72 MHz / 115200 = 39.0625). RM0090 cuts the
// third digit of a few figures instead of rounding it (cut = true).
TEST(LinkViewTest, Stm32ToleranceTablesAsPrinted) {
  const struct {
    const char* frame;  // M = 0: 8 data bits; M = 1: 9
    const char* receiver;
    bool fractional;
    const char* printed;
    bool cut = false;
    // clang-format off
  } cells[] = {
      {"8N1", "stm32-over16", false, "3.75"},        {"8N1", "stm32-over16-onebit", false, "4.375"},
      {"8N1", "stm32-over8", false, "2.50"},         {"8N1", "stm32-over8-onebit", false, "3.75"},
      {"9N1", "stm32-over16", false, "3.41"},        {"9N1", "stm32-over16-onebit", false, "3.97", true},
      {"9N1", "stm32-over8", false, "2.27"},         {"9N1", "stm32-over8-onebit", false, "3.41"},
      {"8N1", "stm32-over16", true, "3.33"},         {"8N1", "stm32-over16-onebit", true, "3.88", true},
      {"8N1", "stm32-over8", true, "2"},             {"8N1", "stm32-over8-onebit", true, "3"},
      {"9N1", "stm32-over16", true, "3.03"},         {"9N1", "stm32-over16-onebit", true, "3.53", true},
      {"9N1", "stm32-over8", true, "1.82"},          {"9N1", "stm32-over8-onebit", true, "2.73"},
      {"7N1", "stm32-over16", false, "4.17"},        {"7N1", "stm32-over16-onebit", false, "4.86"},
      {"7N1", "stm32-over8", false, "2.78"},         {"7N1", "stm32-over8-onebit", false, "4.17"},
  };
  // clang-format on
  for (const auto& c : cells) {
    const std::string receiver = std::string("stm32,clock=72,mode=OVER8=0,receiver=") + c.receiver;
    const auto csv =
        CsvRows({"--end", "stm32,clock=72,mode=OVER8=0,receiver=stm32-over16", "--end", receiver,
                 "--frame", c.frame, "--rates", c.fractional ? "115200" : "112500"});
    ASSERT_EQ(csv.size(), 2u);
    const auto& a_to_b = csv[0];  // B, the model of the cell, receives
    EXPECT_EQ(a_to_b.at("receiver"), c.receiver);
    EXPECT_EQ(a_to_b.at("rx_register"), c.fractional ? "0x271" : "0x280");
    EXPECT_EQ(AtDigits(a_to_b.at("tolerance%"), DecimalsOf(c.printed), c.cut), c.printed)
        << c.frame << " " << c.receiver << (c.fractional ? " fractional" : "") << ": "
        << a_to_b.at("tolerance%");
  }
}

// The reported links: an ATmega16U2 and an ATmega328P, both at 16 MHz with
// U2X = 1, are 2.12 % fast at 115200 and read each other (a verdict from the
// windows, not from a fixed 2 %); both at 230400 (-3.55 %) too.
TEST(LinkViewTest, TwoAvrsOffAlikeWork) {
  const std::string end = "avr,clock=16,mode=U2X=1,receiver=avr-u2x1";
  const auto csv = CsvRows({"--end", end, "--end", end, "--rates", "115200,230400"});
  ASSERT_EQ(csv.size(), 4u);
  for (const auto& row : csv) {
    EXPECT_EQ(row.at("tx_error%"), row.at("baud") == "115200" ? "2.12" : "-3.55");
    EXPECT_EQ(row.at("ratio"), "1/1");
    EXPECT_EQ(row.at("verdict"), "works");
    EXPECT_EQ(row.at("link"), "works");
  }
  // One end at 18.432 MHz, exactly 115200: the 16 MHz AVR's frames reach it
  // 2.12 % fast, its last voting sample of the stop bit 17.05 % of a bit
  // before that bit ends.
  const auto mixed =
      CsvRows({"--end", end, "--end", "avr,clock=18.432,mode=U2X=1,receiver=avr-u2x1", "--rates",
               "115200"});
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0].at("ratio"), "625/612");
  EXPECT_EQ(mixed[0].at("ratio%"), "102.12");
  EXPECT_EQ(mixed[0].at("margin%"), "17.05");
  EXPECT_EQ(mixed[0].at("bit"), "stop");
  EXPECT_EQ(mixed[0].at("side"), "late");
  EXPECT_EQ(mixed[0].at("drift_ppm"), "8600");
  // With a 1 % resonator at each end the link works only at the nominal
  // clocks.
  const auto resonators = CsvRows(
      {"--end", end + ",tolerance=1%", "--end",
       "avr,clock=18.432,mode=U2X=1,receiver=avr-u2x1,tolerance=10000ppm", "--rates", "115200"});
  ASSERT_EQ(resonators.size(), 2u);
  EXPECT_EQ(resonators[0].at("verdict"), "marginal");
  EXPECT_EQ(resonators[0].at("link"), "marginal");
}

// Two stop bits: the receivers check the first stop bit only, so the fast
// side is bound by data bit 8. The 16 MHz AVR's frames reach the exact one
// 625/612 fast: data bit 8 ends at 9 * 612/625 = 8.8128 receiver bits, its
// last voting sample comes at 69/8 = 8.625, 0.1878 receiver bits = 19.18 %
// of a bit before the end (8N1: the stop bit, 17.05 %); the window's fast
// side is 72/69 = 104.35 % (8N1: 103.90). A PL011 and a 16550 (middle-16)
// at 8N2: 18/17 = 105.88 % and 144/137 = 105.11 %.
TEST(LinkViewTest, TwoStopBitsBindTheLastDataBit) {
  const auto avr = CsvRows({"--end", "avr,clock=16,mode=U2X=1,receiver=avr-u2x1", "--end",
                            "avr,clock=18.432,mode=U2X=1,receiver=avr-u2x1", "--rates", "115200",
                            "--frame", "8N2"});
  ASSERT_EQ(avr.size(), 2u);
  EXPECT_EQ(avr[0].at("fast%"), "104.35");
  EXPECT_EQ(avr[0].at("slow%"), "96.00");
  EXPECT_EQ(avr[0].at("margin%"), "19.18");
  EXPECT_EQ(avr[0].at("bit"), "data 8");
  EXPECT_EQ(avr[0].at("side"), "late");
  EXPECT_EQ(avr[1].at("margin%"), "18.00");
  EXPECT_EQ(avr[1].at("bit"), "stop");
  const auto arm = CsvRows({"--end", "pl011,clock=48", "--end", "16550,clock=1.8432", "--rates",
                            "115200", "--frame", "8N2"});
  ASSERT_EQ(arm.size(), 2u);
  EXPECT_EQ(arm[0].at("receiver"), "middle-16");
  EXPECT_EQ(arm[0].at("fast%"), "105.11");
  EXPECT_EQ(arm[1].at("receiver"), "pl011");
  EXPECT_EQ(arm[1].at("fast%"), "105.88");
}

// The reported links with each end's own receiver (no receiver=): the
// ATmega16U2 and an ATmega328P, both 16 MHz, U2X = 1, UBRR 16, work at
// 115200 (both +2.12 %). A SAM3X at 84 MHz with the US_BRGR that
// ArduinoCore-sam programs (the detail view's driver column: CD 45 at 115200,
// CD 22 at 230400) against the 16U2's UBRR (16 at 115200, 8 at 230400)
// fails at 230400 in both directions and works at 115200.
TEST(LinkViewTest, ReportedLinksBehaveAsReported) {
  const auto twins =
      CsvRows({"--end", "avr,mode=U2X=1", "--end", "avr,mode=U2X=1", "--rates", "115200", "16"});
  ASSERT_EQ(twins.size(), 2u);
  for (const auto& row : twins) {
    EXPECT_EQ(row.at("tx_error%"), "2.12");
    EXPECT_EQ(row.at("receiver"), "avr-u2x1");
    EXPECT_EQ(row.at("link"), "works");
  }
  const auto sam = CsvRows({"--generator", "sam3x", "--detail", "--rates", "115200,230400", "84"});
  ASSERT_EQ(sam.size(), 4u);
  EXPECT_EQ(sam[0].at("ArduinoCore-sam_US_BRGR"), "CD 45 FP 0");
  EXPECT_EQ(sam[2].at("ArduinoCore-sam_US_BRGR"), "CD 22 FP 0");
  const struct {
    const char* rate;
    const char* sam3x;
    const char* u2;
    const char* link;
    // clang-format off
  } cases[] = {{"115200", "CD 45 FP 0", "16", "works"}, {"230400", "CD 22 FP 0", "8", "fails"}};
  for (const auto& c : cases) {
    const auto link = CsvRows({"--end", std::string("sam3x,clock=84,mode=OVER=0,register=") + c.sam3x,
                               "--end", std::string("avr,clock=16,mode=U2X=1,register=") + c.u2,
                               "--rates", c.rate});
    ASSERT_EQ(link.size(), 2u);
    EXPECT_EQ(link[0].at("receiver"), "avr-u2x1");
    EXPECT_EQ(link[1].at("receiver"), "sam-usart-16x");
    for (const auto& row : link) EXPECT_EQ(row.at("verdict"), c.link) << c.rate << row.at("dir");
  }
}

// Every cell of a link's crystal view is the link view's verdict and margin
// for that crystal, and the last column counts the rates that work.
TEST(LinkViewTest, CrystalViewAgreesWithTheLinkView) {
  const std::string a = "avr,mode=U2X=0,receiver=avr-u2x0";
  const std::string b = "stm32,clock=72,receiver=stm32-over16";
  const std::vector<std::string> crystals = {"7.3728", "16", "18.432"};
  const auto grid = CsvRows({"--end", a, "--end", b, "--crystals", "7.3728,16,18.432", "--rates",
                             "57600,115200,230400"});
  ASSERT_EQ(grid.size(), crystals.size());
  for (size_t i = 0; i < crystals.size(); ++i) {
    EXPECT_EQ(grid[i].at("MHz"), crystals[i]);
    int works = 0;
    for (const char* rate : {"57600", "115200", "230400"}) {
      const auto link = CsvRows({"--end", a, "--end", b, "--rates", rate, crystals[i]});
      ASSERT_EQ(link.size(), 2u);
      EXPECT_EQ(grid[i].at(rate), link[0].at("link") + " " +
                                      std::min(link[0].at("margin%"), link[1].at("margin%"),
                                               [](const std::string& x, const std::string& y) {
                                                 return std::stod(x) < std::stod(y);
                                               }))
          << crystals[i] << " " << rate;
      works += link[0].at("link") == "works" ? 1 : 0;
    }
    EXPECT_EQ(grid[i].at("works"), std::to_string(works));
  }
}

TEST(LinkViewTest, JsonAndCsvOfBothViewsAreWellFormed) {
  const std::vector<std::vector<std::string>> views = {
      {"--end", "avr,mode=U2X=1,receiver=avr-u2x1", "--end",
       "lpc,clock=12,receiver=avr-u2x0,setting=best", "--frame", "8O1.5", "16"},
      {"--end", "avr,receiver=avr-u2x0,setting=best", "--end",
       "stm32,clock=72,receiver=stm32-over8", "--crystals"},
      // Both ends run their drivers, each named in its own column.
      {"--end", "sam3x,clock=84", "--end", "avr,clock=16,setting=Arduino-usbserial", "--rates",
       "115200,230400"},
  };
  // clang-format on
  for (const auto& args : views) {
    std::vector<std::string> json = args;
    json.insert(json.begin(), "--json");
    const TOutcome j = RunArgs(json);
    EXPECT_EQ(j.exit_code, 0) << j.message;
    EXPECT_EQ(veltrano::test::JsonLineProblem(j.out), std::nullopt) << j.out;
    std::vector<std::string> csv = args;
    csv.insert(csv.begin(), "--csv");
    const TOutcome c = RunArgs(csv);
    EXPECT_EQ(c.exit_code, 0) << c.message;
    EXPECT_EQ(veltrano::test::CsvTableProblem(c.out), std::nullopt) << c.out;
  }
}

// The names --end takes, as its messages list them: comma-separated.
template <typename List, typename Name>
std::string Joined(const List& list, Name name) {
  std::string names;
  for (const auto& item : list) names += (names.empty() ? "" : ", ") + std::string(name(item));
  return names;
}
std::string Families() {
  return Joined(veltrano::GeneratorFamilies(),
                [](const veltrano::TGeneratorFamily& f) { return f.name; });
}
std::string Receivers() {
  return Joined(veltrano::ReceiverModels(),
                [](const veltrano::TReceiverModel* m) { return m->name; });
}
std::string NxpLpuartModes() {
  return Joined(veltrano::FindGeneratorFamily("nxp-lpuart")->modes,
                [](const veltrano::TGeneratorMode& m) { return m.label; });
}

TEST(LinkViewTest, BadEndsAndFramesExitWith2NamingThem) {
  const std::string good = "avr,clock=16,receiver=avr-u2x0";
  const struct {
    std::vector<std::string> args;
    std::string first_line;
    // clang-format off
  } cases[] = {
      {{"--end", good, "16"}, "--end is given once for each of a link's 2 ends"},
      {{"--end", good, "--end", good, "--end", good}, "--end is given once for each of a link's 2 ends"},
      {{"--end", "avx", "--end", good}, "--end takes a generator's name first, one of " + Families() + ", or a chip's or a board's (--help lists them), not 'avx'; did you mean avr?"},
      {{"--end", "custom", "--end", good}, "--end takes a generator's name first, one of " + Families() + ", or a chip's or a board's (--help lists them), not 'custom'"},
      {{"--end", ",avr", "--end", good}, "--end ',avr' begins with no generator's name; it takes one of " + Families() + " first"},
      {{"--end", "", "--end", good}, "--end '' begins with no generator's name; it takes one of " + Families() + " first"},
      {{"--decimal-separator", ",", "--end", "avr,clock=16", "--end", "avr;clock=16"}, "--end takes a generator's name first, one of " + Families() + ", or a chip's or a board's (--help lists them), not 'avr,clock=16': with the decimal comma the entries are separated by ';'"},
      {{"--end", good + ",mode=U2X=2", "--end", good}, "--end avr: mode takes one of U2X=0, U2X=1, not 'U2X=2'; did you mean U2X=0 or U2X=1?"},
      {{"--end", good + ",speed=1", "--end", good}, "--end avr: 'speed=1' is not KEY=VALUE with a key of mode, clock, setting, register, tolerance, receiver"},
      {{"--end", good + ",,", "--end", good}, "--end avr: '' is not KEY=VALUE with a key of mode, clock, setting, register, tolerance, receiver"},
      {{"--end", good + ",clock=8", "--end", good}, "--end avr: clock is given twice"},
      {{"--end", "avr,clock=abc", "--end", good}, "--end avr: clock takes a frequency in MHz, not 'abc': 'abc' is not a valid floating point value."},
      {{"--end", good + ",tolerance=5", "--end", good}, "--end avr: tolerance takes whole ppm or a percentage with at most 4 decimals, at most 200000ppm, as 50ppm or 0.005%, not '5'"},
      {{"--end", good + ",tolerance=20.0001%", "--end", good}, "--end avr: tolerance takes whole ppm or a percentage with at most 4 decimals, at most 200000ppm, as 50ppm or 0.005%, not '20.0001%'"},
      {{"--end", good + ",tolerance=0.00001%", "--end", good}, "--end avr: tolerance takes whole ppm or a percentage with at most 4 decimals, at most 200000ppm, as 50ppm or 0.005%, not '0.00001%'"},
      {{"--end", good + ",tolerance=200001ppm", "--end", good}, "--end avr: tolerance takes whole ppm or a percentage with at most 4 decimals, at most 200000ppm, as 50ppm or 0.005%, not '200001ppm'"},
      {{"--end", "avr,clock=16,receiver=uart", "--end", good}, "--end avr: receiver takes one of " + Receivers() + ", not 'uart'"},
      {{"--end", good, "--end", good, "--frame", "8N3"}, "--frame: '8N3' is not a frame format: data bits 5 to 9, parity N, E or O, stop bits 1, 1.5 or 2, as in 8N1, 7E2 or 8O1.5."},
      {{"--frame", "8N1", "16"}, "--frame applies to a link (--end)"},
      {{"--end", good, "--end", good, "--generator", "avr"}, "--end names each end's generator; --generator, --pre, --bits and the parameters of custom do not apply to a link"},
      {{"--end", "avr,receiver=avr-u2x0", "--end", good}, "no frequency given for an end without clock="},
      {{"--end", good, "--end", good, "16"}, "unexpected argument '16'"},
      {{"--end", good + ",mode=U2X=0,register=4096", "--end", good, "--rates", "9600"}, "--end avr: '4096' is no UBRR value of U2X=0: 0 to 4095"},
      {{"--end", good + ",register=16", "--end", good, "--rates", "9600"}, "--end avr: a register value needs its mode (mode=)"},
      {{"--end", good + ",mode=U2X=0,register=16", "--end", good}, "--end avr: register= gives 1 value, one per rate: give 1 rate with --rates"},
      {{"--end", "lpc,clock=12,register=DLM 0 DLL 4 DIVADDVAL 8 MULVAL 8", "--end", good, "--rates", "9600"}, "--end lpc: 'DLM 0 DLL 4 DIVADDVAL 8 MULVAL 8' is no DLM:DLL/FDR value of 16x: DL = 256*DLM + DLL 1..65535 (3..65535 with DIVADDVAL > 0), the 72 ratios DIVADDVAL/MULVAL (MULVAL 1..15, DIVADDVAL below MULVAL), written in lowest terms (DLM 0 DLL 1 DIVADDVAL 0 MULVAL 1 to DLM 255 DLL 255 DIVADDVAL 14 MULVAL 15)"},
      {{"--end", good + ",setting=avrlibc", "--end", good}, "--end avr: setting takes one of best, avr-libc, ArduinoCore-avr, Arduino-usbserial, Due-usbserial, not 'avrlibc'; did you mean avr-libc?"},
      {{"--end", good + ",mode=U2X=0,register=16,setting=best", "--end", good, "--rates", "9600"}, "--end avr: register= gives the setting itself: it takes no setting="},
      {{"--end", good + ",mode=U2X=0,register=16:8", "--end", good, "--rates", "9600"}, "--end avr: register= gives 2 values, one per rate: give 2 rates with --rates"},
      {{"--end", good + ",mode=U2X=0,register=16:", "--end", good, "--rates", "9600,19200"}, "--end avr: '' is no UBRR value of U2X=0: 0 to 4095"},
      {{"--end", "nxp-lpuart,clock=48,mode=OSR=33", "--end", good}, "--end nxp-lpuart: mode takes one of " + NxpLpuartModes() + ", not 'OSR=33'; did you mean OSR=3, OSR=13 or OSR=23?"},
      {{"--end", "nrf52,clock=16", "--end", good}, "--end nrf52: it runs from its own clock of 16 MHz and takes no clock="},
      {{"--end", good, "--end", good, "--crystals"}, "--crystals with --end needs exactly one end without clock= and a clock of its own: the end the crystals are for"},
  };
  // clang-format on
  for (const auto& c : cases) {
    const TOutcome run = RunArgs(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.first_line;
    EXPECT_EQ(run.out, "") << c.first_line;
    EXPECT_EQ(run.message, "veltrano-table: " + c.first_line);
  }
  // With the decimal comma, the entries are separated by semicolons.
  const TOutcome comma = RunArgs({"--decimal-separator", ",", "--end",
                                  "avr;clock=18,432;receiver=avr-u2x1;tolerance=0,5%", "--end",
                                  "avr;clock=16;receiver=avr-u2x1", "--rates", "115200"});
  EXPECT_EQ(comma.exit_code, 0) << comma.message;
  EXPECT_NE(comma.out.find("117647,06"), std::string::npos) << comma.out;
  const TOutcome commas = RunArgs({"--decimal-separator", ",", "--end", good, "--end", good});
  EXPECT_EQ(commas.exit_code, 2);
}

}  // namespace

namespace {

// The link verdicts of a detail text link view, one per line from its last
// column, up to the blank line before the sentences; the run must succeed.
std::vector<std::string> LinkVerdicts(std::vector<std::string> args) {
  args.emplace_back("--detail");
  std::vector<std::string> found;
  const TOutcome run = RunArgs(args);
  EXPECT_EQ(run.exit_code, 0) << run.message;
  std::istringstream in(run.out);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line) && !line.empty()) found.push_back(line.substr(line.rfind(' ') + 1));
  return found;
}

}  // namespace

// An end runs what its driver writes unless told otherwise: the three links
// users report, each one command without a register value. The Due's
// ArduinoCore-sam (CD = MCK/16/baud cut) against the 16U2's firmware (U2X,
// UBRR rounded) works at 115200 and fails both ways at 230400, where the
// best settings would pass.
TEST(LinkViewTest, EndsRunTheirDriversByDefault) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> lines;  // each text line from its start
  } cases[] = {
      {{"--end", "sam3x,clock=84", "--end", "avr,clock=16,setting=Arduino-usbserial", "--rates",
        "115200,230400"},
       {"115200  A>B  OVER=0   CD 45 FP 0   116666.67       1.27  ArduinoCore-sam    U2X=1    16 ",
        "230400  A>B  OVER=0   CD 22 FP 0   238636.36       3.57  ArduinoCore-sam    U2X=1    8  "}},
      {{"--end", "esp32,clock=80", "--end", "ch340", "--rates", "921600"},
       {"921600  A>B  CLKDIV   86+12/16                     922190.20       0.06  ESP-IDF     ps/fact"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.emplace_back("--detail");
    const TOutcome run = RunArgs(args);
    ASSERT_EQ(run.exit_code, 0) << run.message;
    for (const std::string& line : c.lines) {
      EXPECT_NE(run.out.find("\n" + line), std::string::npos) << line << "\n" << run.out;
    }
  }
  // The verdicts, from the link column at each line's end.
  const auto verdicts = LinkVerdicts;
  using V = std::vector<std::string>;
  EXPECT_EQ(verdicts({"--end", "sam3x,clock=84", "--end", "avr,clock=16,setting=Arduino-usbserial",
                      "--rates", "115200,230400"}),
            (V{"works", "works", "fails", "fails"}));
  // The best settings at both ends pass at 230400.
  EXPECT_EQ(verdicts({"--end", "sam3x,clock=84,setting=best", "--end",
                      "avr,clock=16,setting=best", "--rates", "230400"}),
            (V{"works", "works"}));
  // The Uno through its 16U2: both in 16x at 57600 (the core's exception
  // and the firmware's), both U2X UBRR 16 at 115200.
  EXPECT_EQ(verdicts({"--end", "avr,clock=16,setting=ArduinoCore-avr", "--end",
                      "avr,clock=16,setting=Arduino-usbserial", "--rates", "57600,115200"}),
            (V{"works", "works", "works", "works"}));

  // A register value per rate, and the source each end names in JSON.
  const TOutcome listed = RunArgs({"--json", "--end", "avr,clock=16,mode=U2X=1,register=16:8",
                                   "--end", "avr,clock=16", "--rates", "115200,230400"});
  ASSERT_EQ(listed.exit_code, 0) << listed.message;
  EXPECT_NE(listed.out.find(R"("register_given": true, "setting": "register")"), std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find(R"("register_given": false, "setting": "avr-libc")"), std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find(R"({"baud": 230400, "a": {"mode": "U2X=1", "register": "8", )"),
            std::string::npos)
      << listed.out;

  // A driver that writes nothing for a rate (the LPC manual's flowchart at
  // 500000 baud from 12 MHz) refuses it: that rate's lines say so, the
  // others are judged, and in a crystal view only that crystal's cell.
  EXPECT_EQ(verdicts({"--end", "lpc,clock=12,setting=flowchart", "--end", "avr,clock=16", "--rates",
                      "115200,500000"}),
            (V{"works", "works", "refused", "refused"}));
  const TOutcome refused = RunArgs(
      {"--csv", "--end", "lpc,clock=12,setting=flowchart", "--end", "avr,clock=16", "--rates",
       "500000"});
  ASSERT_EQ(refused.exit_code, 0) << refused.message;
  EXPECT_NE(refused.out.find("\r\n500000,A>B,-,-,-,-,flowchart (refuses),U2X=0,1,500000.00,"),
            std::string::npos)
      << refused.out;
  const TOutcome grid = RunArgs(
      {"--end", "lpc,setting=flowchart", "--end", "stm32,clock=72", "--crystals", "8,16", "--rates",
       "115200,9600"});
  ASSERT_EQ(grid.exit_code, 0) << grid.message;
  EXPECT_NE(grid.out.find("\n8    refused      works 33.40      1\n"), std::string::npos)
      << grid.out;
}

// Chips and boards by name: a board's two ends run what is built on them
// (the reported links as one command each), a chip's clocks by name with
// their tolerance, a measured rate as an end, and the refusals that name
// the entry.
TEST(LinkViewTest, BoardsAndChipsByName) {
  const auto verdicts = LinkVerdicts;
  using V = std::vector<std::string>;
  const struct {
    std::vector<std::string> args;
    V verdicts;
  } links[] = {
      // The Due's UART (CD only) against its 16U2 (U2X at every rate).
      {{"--end", "due", "--end", "due:usb", "--rates", "115200,230400"},
       {"works", "works", "fails", "fails"}},
      {{"--end", "UNO", "--end", "uno:USB", "--rates", "57600,115200"},
       {"works", "works", "works", "works"}},
      {{"--end", "esp32-devkitc", "--end", "esp32-devkitc:usb", "--rates", "921600"},
       {"works", "works"}},
      {{"--end", "bluepill,clock=hsi,tolerance=1%", "--end", "cp2102", "--rates", "115200"},
       {"works", "works"}},
  };
  for (const auto& link : links) EXPECT_EQ(verdicts(link.args), link.verdicts) << link.args[1];

  // The ends as JSON names them: the part, the family, the board's driver,
  // and a chip's clock by name with its tolerance unless one is given.
  const TOutcome json = RunArgs({"--json", "--end", "due", "--end", "stm32f103,clock=hsi",
                                 "--rates", "115200"});
  ASSERT_EQ(json.exit_code, 0) << json.message;
  EXPECT_NE(json.out.find(R"({"end": "A", "generator": "sam3x-uart", "part": "due", "mode": null, )"
                          R"("fosc": 84000000, "register_given": false, "setting": "ArduinoCore-sam", )"
                          R"("tolerance_ppm": 0,)"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find(R"("generator": "stm32f1", "part": "stm32f103", "mode": null, "fosc": 8000000, )"
                          R"("register_given": false, "setting": "HAL-F1", "tolerance_ppm": 25000,)"),
            std::string::npos)
      << json.out;
  // An end named by its family (esp32) takes no clock of the chip of that
  // name unless clock= names one.
  const TOutcome esp32 = RunArgs({"--json", "--end", "esp32,clock=apb", "--end", "ch340",
                                  "--rates", "921600"});
  EXPECT_NE(esp32.out.find(R"("generator": "esp32", "part": null, "mode": null, "fosc": 80000000,)"),
            std::string::npos)
      << esp32.out << esp32.message;
  const TOutcome given =
      RunArgs({"--json", "--end", "stm32f103,clock=hsi,tolerance=1%", "--end", "cp2102"});
  EXPECT_NE(given.out.find(R"("tolerance_ppm": 10000,)"), std::string::npos) << given.out;

  // A rate measured on the line against the end that reads it.
  const TOutcome measured = RunArgs({"--csv", "--end", "rate=115942", "--end", "avr,clock=16",
                                     "--rates", "115200"});
  ASSERT_EQ(measured.exit_code, 0) << measured.message;
  EXPECT_NE(measured.out.find("\r\n115200,A>B,rate,measured,115942.00,0.64,measured,U2X=1,16,"),
            std::string::npos)
      << measured.out;

  const struct {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"--end", "pico:usb", "--end", "uno"},
       "--end pico:usb: no end the program knows: none: the board has native USB and no bridge"},
      {{"--end", "stm32f103,clock=apb3", "--end", "cp2102"},
       "--end stm32f103: clock takes a frequency in MHz or a clock's name (stm32f103 runs its "
       "UART from apb2 (72 MHz), apb1 (36 MHz) or hsi (8 MHz)), not 'apb3': 'apb3' is not a "
       "valid floating point value."},
      {{"--end", "rate=0", "--end", "cp2102"},
       "--end rate=: takes a rate in baud, at least 1 and at most 21474836.47 with at most 2 "
       "decimals, not '0'"},
      {{"--end", "rate=9600,mode=16x", "--end", "cp2102"},
       "--end rate=: a measured rate takes tolerance= and receiver= only, not 'mode=16x'"},
      {{"--end", "bluepil", "--end", "cp2102"},
       "--end takes a generator's name first, one of " + Families() +
           ", or a chip's or a board's (--help lists them), not 'bluepil'; did you mean "
           "bluepill or bluepill:usb?"},
  };
  for (const auto& r : refused) {
    const TOutcome run = RunArgs(r.args);
    EXPECT_EQ(run.exit_code, 2) << r.args[1];
    EXPECT_EQ(run.message, "veltrano-table: " + r.message);
  }
}

namespace {

// A text link view split at its blank line: the table's lines and the
// sentences after it.
struct TTextLink {
  std::vector<std::string> table;
  std::vector<std::string> sentences;
};
TTextLink TextLink(const std::vector<std::string>& args) {
  TTextLink text;
  const TOutcome run = RunArgs(args);
  EXPECT_EQ(run.exit_code, 0) << run.message;
  std::istringstream in(run.out);
  std::string line;
  bool after = false;
  while (std::getline(in, line)) {
    if (line.empty() && !after) {
      after = true;
    } else {
      (after ? text.sentences : text.table).push_back(line);
    }
  }
  return text;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

// The text form leads with the answer, within 100 characters, and says it
// in one sentence per rate after the table; --detail shows every column of
// the CSV form, in its order, before the same sentences.
TEST(LinkViewTest, TextLeadsWithTheAnswer) {
  const std::vector<std::string> due = {"--end", "due", "--end", "due:usb", "--rates",
                                        "115200,230400,500000"};
  const TTextLink brief = TextLink(due);
  ASSERT_EQ(brief.table.size(), 7u);
  EXPECT_EQ(Words(brief.table[0]),
            (std::vector<std::string>{"baud", "dir", "verdict", "margin%", "drift_ppm", "bit",
                                      "side", "tx_rate", "rx_rate"}));
  for (const std::string& line : brief.table) EXPECT_LE(line.size(), 100u) << line;
  EXPECT_EQ(Words(brief.table[3]), (std::vector<std::string>{"230400", "A>B", "fails", "-33.59", "-",
                                                             "stop", "late", "238636.36",
                                                             "222222.22"}));
  ASSERT_EQ(brief.sentences.size(), 3u);

  std::vector<std::string> detail_args = due;
  detail_args.emplace_back("--detail");
  const TTextLink detail = TextLink(detail_args);
  std::vector<std::string> csv_args = due;
  csv_args.emplace_back("--csv");
  const TOutcome csv = RunArgs(csv_args);
  ASSERT_EQ(csv.exit_code, 0) << csv.message;
  std::string csv_heading = csv.out.substr(0, csv.out.find("\r\n"));
  std::replace(csv_heading.begin(), csv_heading.end(), ',', ' ');
  ASSERT_FALSE(detail.table.empty());
  EXPECT_EQ(Words(detail.table[0]), Words(csv_heading));
  EXPECT_EQ(Words(detail.table[0]).size(), 24u);
  EXPECT_EQ(detail.sentences, brief.sentences);
  EXPECT_EQ(csv.out.find("Works"), std::string::npos) << csv.out;
}

// One sentence per rate: works, fails one way or both, marginal, refused,
// with the figures rounded to the side that never overstates the room (a
// margin inside and the drift down, a margin outside up).
TEST(LinkViewTest, SentencesSayTheVerdict) {
  const std::string avr0 = "avr,mode=U2X=0,register=0,clock=";
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> sentences;
  } cases[] = {
      {{"--end", "due", "--end", "due:usb", "--rates", "115200,230400,500000"},
       {"Works both ways at 115200 (8N1): worst sample 29 % of a bit inside; each clock may drift "
        "+/-1.62 %",
        "Fails both ways at 230400: A->B the stop bit is sampled 34 % of a bit too late; B->A the "
        "stop bit is sampled 16 % of a bit too early",
        "Fails A->B at 500000: the stop bit is sampled 11 % of a bit too late"}},
      {{"--decimal-separator", ",", "--end", "due", "--end", "due:usb", "--rates", "115200"},
       {"Works both ways at 115200 (8N1): worst sample 29 % of a bit inside; each clock may drift "
        "+/-1,62 %"}},
      // 16 / 15.3 MHz is avr-u2x0's fast limit 160/153 itself: the stop
      // bit's last sample falls on its end and no clock may drift; 10 Hz
      // faster it falls outside by a hair.
      {{"--end", avr0 + "16", "--end", avr0 + "15.3", "--rates", "1000000"},
       {"Works both ways at 1000000 (8N1): worst sample less than 1 % of a bit inside; each clock "
        "may drift +/-0 ppm"}},
      {{"--end", avr0 + "16.00001", "--end", avr0 + "15.3", "--rates", "1000000"},
       {"Fails A->B at 1000000: the stop bit is sampled less than 1 % of a bit too late"}},
      {{"--end", "avr,clock=16,tolerance=3%", "--end", "avr,clock=16,tolerance=3%", "--rates",
        "9600"},
       {"Marginal at 9600 (8N1): at the nominal clocks the worst sample is 43 % of a bit inside, "
        "but each clock may drift only +/-2.23 %, less than an end's tolerance"}},
      {{"--end", "lpc,clock=12,setting=flowchart", "--end", "avr,clock=16", "--rates", "500000"},
       {"No link at 500000: end A's driver, flowchart, writes no setting for this rate"}},
      {{"--end", "lpc,clock=12,setting=flowchart", "--end", "lpc,clock=12,setting=flowchart",
        "--rates", "500000"},
       {"No link at 500000: the drivers of both ends write no setting for this rate"}},
  };
  for (const auto& c : cases) EXPECT_EQ(TextLink(c.args).sentences, c.sentences) << c.args[1];
}

// JSON: the sentence as the link's summary, with the arrow and the
// plus-minus sign, and each direction's samples. Two avr-u2x0 at one clock:
// samples 8, 9 and 10 of 16 must all be inside the bit, the edge found
// exactly, so each bit is taken from 7/16 to 9/16 into it; the second stop
// bit is idle line to it. Each clock may drift 7/327 (the stop bit's early
// side, 160/167): 21406 ppm. Refused, the samples are null.
TEST(LinkViewTest, JsonCarriesTheSummaryAndTheSamples) {
  const TOutcome due = RunArgs({"--json", "--end", "due", "--end", "due:usb", "--rates", "230400"});
  ASSERT_EQ(due.exit_code, 0) << due.message;
  EXPECT_NE(due.out.find("\"summary\": \"Fails both ways at 230400: A\u2192B the stop bit is sampled "
                         "34 % of a bit too late; B\u2192A the stop bit is sampled 16 % of a bit "
                         "too early\"}"),
            std::string::npos)
      << due.out;

  const std::string avr = "avr,mode=U2X=0,clock=16,receiver=avr-u2x0";
  const TOutcome equal =
      RunArgs({"--json", "--end", avr, "--end", avr, "--rates", "9600", "--frame", "8E2"});
  ASSERT_EQ(equal.exit_code, 0) << equal.message;
  std::string samples = "\"samples\": [";
  const char* names[] = {"start", "1", "2", "3", "4", "5", "6", "7", "8", "parity", "stop", "stop2"};
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    samples += std::string(i > 0 ? ", " : "") + "{\"bit\": \"" + names[i] + "\", " +
               (i < 11 ? "\"from\": " + n + ".4375, \"to\": " + n + ".5625"
                       : std::string("\"from\": null, \"to\": null")) +
               ", \"sent_from\": " + n + ".0000, \"sent_to\": " + std::to_string(i + 1) +
               ".0000}";
  }
  samples += "]";
  EXPECT_NE(equal.out.find("\"a_to_b\": {"), std::string::npos);
  EXPECT_NE(equal.out.find(samples), std::string::npos) << samples << "\n" << equal.out;
  EXPECT_NE(equal.out.find("\"summary\": \"Works both ways at 9600 (8E2): worst sample 43 % of a bit "
                           "inside; each clock may drift \u00b12.14 %\""),
            std::string::npos)
      << equal.out;

  const TOutcome refused = RunArgs({"--json", "--end", "lpc,clock=12,setting=flowchart", "--end",
                                    "avr,clock=16", "--rates", "500000"});
  ASSERT_EQ(refused.exit_code, 0) << refused.message;
  EXPECT_NE(refused.out.find("\"drift_ppm\": null, \"samples\": null}, \"b_to_a\""),
            std::string::npos)
      << refused.out;
}
