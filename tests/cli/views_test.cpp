// What veltrano-table prints for its views and its refusals, through its run
// core in the test's own process: the text for standard output, the exit
// status and the message for standard error. corpus_test.cpp pins every byte
// of the views; here the properties behind them.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "limits.hpp"
#include "run.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/parts/parts.hpp"
#include "veltrano/test/formats.hpp"
#include "veltrano/test/run_args.hpp"

namespace {

using veltrano::cli::TOutcome;
using veltrano::test::RunArgs;
using veltrano::test::JsonLineProblem;

// The same with the arguments written as words separated by single blanks.
TOutcome RunWords(std::string_view words) {
  std::vector<std::string> args;
  for (size_t at = 0; at < words.size();) {
    const size_t end = std::min(words.find(' ', at), words.size());
    args.emplace_back(words.substr(at, end - at));
    at = end + 1;
  }
  return RunArgs(args);
}

::testing::AssertionResult IsJsonLine(const std::string& text) {
  if (const std::optional<std::string> problem = JsonLineProblem(text)) {
    return ::testing::AssertionFailure() << *problem << " in\n" << text;
  }
  return ::testing::AssertionSuccess();
}

// A detail view in JSON (args): printed without a message, one JSON line
// beginning with `start` and holding the record of `baud` from its "mode" on.
void ExpectDetailRecord(const std::vector<std::string>& args, const std::string& start,
                        std::string_view baud, std::string_view record) {
  const TOutcome run = RunArgs(args);
  EXPECT_EQ(run.exit_code, 0) << args[1] << " " << args.back() << " " << run.message;
  EXPECT_EQ(run.message, "");
  EXPECT_EQ(run.out.rfind(start, 0), 0u) << run.out;
  EXPECT_NE(run.out.find(std::string(R"({"baud": )") + std::string(baud) + ", " +
                         std::string(record)),
            std::string::npos)
      << record << "\n" << run.out;
  EXPECT_TRUE(IsJsonLine(run.out));
}

// The table's texts are the calculation's; here only their layout: the
// heading line, columns two blanks apart and as wide as their widest text,
// marked texts kept whole, no blank at a line's end.
TEST(CliTest, PrintsTheTableAligned) {
  const TOutcome run = RunWords("--pre 64,16,8,4 8.0");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.message, "");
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
  const TOutcome run = RunWords("--json --bits 8 --pre=none --decimal-separator , -- 1,8432");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(
      run.out,
      "{\"fosc\": 1843200, \"divmask\": 255, \"columns\": [\"baud\"], \"rows\": "
      "[[\"300\"], [\"600\"], [\"1200\"], [\"2400\"], [\"4800\"], [\"9600\"], [\"19200\"], "
      "[\"38400\"], [\"57600\"], [\"115200\"], [\"250000\"], [\"500000\"], [\"1000000\"]]}\n");

  // The separator a quote: escaped in the JSON strings.
  const TOutcome quoted = RunArgs({"--json", "--decimal-separator", "\"", "19\"6608"});
  EXPECT_EQ(quoted.exit_code, 0);
  EXPECT_NE(quoted.out.find("\"columns\": [\"baud\", \"div16_bdiv\", \"div16_error%\"], "
                            "\"rows\": [[\"300\", \"4095\", \" 0\\\"0\"]"),
            std::string::npos)
      << quoted.out;
  EXPECT_TRUE(IsJsonLine(quoted.out));
}

TEST(CliTest, FailedCalculationsExitWith1) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"-- abc", "'abc' is not a valid floating point value."},
      {"-- -3000", "Range check error."},
      {"--decimal-separator , 1.5", "'1.5' is not a valid floating point value."},
  };
  for (const auto& c : cases) {
    const TOutcome run = RunWords(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.args;
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_EQ(run.message, c.message) << c.args;
  }
}

TEST(CliTest, UsageErrorsExitWith2) {
  for (const char* args :
       {"", "--frobnicate 8.0", "--bits 7 8.0", "--bits 17 8.0", "--bits 1x 8.0", "--pre 32 8.0",
        "--pre 16, 8.0", "--pre", "-1.0", "8.0 extra", "--decimal-separator ab 8.0"}) {
    const TOutcome run = RunWords(args);
    EXPECT_EQ(run.exit_code, 2) << args;
    EXPECT_EQ(run.out, "") << args;
    EXPECT_TRUE(run.message.starts_with("veltrano-table: ") && run.message.size() > 16)
        << args << ": " << run.message;
  }
  const TOutcome help = RunWords("--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("usage: veltrano-table"), std::string::npos);
  // -h is the short form, and the usage names it.
  EXPECT_NE(help.out.find("-h, --help"), std::string::npos);
  const TOutcome short_help = RunWords("-h");
  EXPECT_EQ(short_help.exit_code, 0);
  EXPECT_EQ(short_help.out, help.out);
}

TEST(CliTest, DecimalSeparatorIsOnePrintableCharacterOutsideTheNumberGrammar) {
  for (const char* refused :
       {"0", "5", "9", "+", "-", "e", "E", " ", "\t", "\x7f", "\xe9", "\xc3\xa9", "ab", ""}) {
    const TOutcome run = RunArgs({"--decimal-separator", refused, "8505"});
    EXPECT_EQ(run.exit_code, 2) << refused;
    EXPECT_EQ(run.out, "") << refused;
    EXPECT_TRUE(run.message.starts_with(
        "veltrano-table: --decimal-separator takes one printable ASCII character other than a "
        "digit, +, -, e, E or the blank, not '"))
        << run.message;
  }
  // The first and the last printable character besides the blank.
  for (const char* accepted : {"!", "~"}) {
    const TOutcome run = RunArgs({"--decimal-separator", accepted, std::string("8") + accepted});
    EXPECT_EQ(run.exit_code, 0) << accepted;
    EXPECT_NE(run.out.find(std::string("300      1665         0") + accepted + "0\n"),
              std::string::npos)
        << run.out;
  }
}

// The lines of a text, each without its line break.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// The rows of published tables that the table's truncated divisor misses,
// and avr-libc setbaud's own example, through --detail --json: the best
// divisor with its exact rate and signed error, beside the table's divisor.
TEST(CliViewsTest, DetailJsonGivesTheDatasheetSetting) {
  const struct {
    const char* mhz;
    const char* pre;
    const char* baud;
    const char* table;  // bdiv, bdiv_text, error_text, rate, rate_error of the table's divisor
    const char* best;
  } cases[] = {
      // AVR, U2X=1: datasheet 34, -0.8 %
      {"16", "8", "57600",
       R"("bdiv": 33, "bdiv_text": "33", "error_text": "* 2.1*", "rate": 58823.53, "rate_error": 2.12)",
       R"({"bdiv": 34, "rate": 57142.86, "error": -0.79, "within": true})"},
      // AVR, U2X=0: datasheet 8, -3.5 %
      {"16", "16", "115200",
       R"("bdiv": 7, "bdiv_text": "7", "error_text": "* 8.5*", "rate": 125000.00, "rate_error": 8.51)",
       R"({"bdiv": 8, "rate": 111111.11, "error": -3.55, "within": false})"},
      // PIC, BRGH=1: datasheet 10, -1.36 %
      {"20", "16", "115200",
       R"("bdiv": 9, "bdiv_text": "9", "error_text": "* 8.5*", "rate": 125000.00, "rate_error": 8.51)",
       R"({"bdiv": 10, "rate": 113636.36, "error": -1.36, "within": true})"},
      // 250000 beyond the table's reach: datasheet 0, -7.8 %
      {"3.6864", "16", "250000",
       R"("bdiv": -1, "bdiv_text": "*-1*", "error_text": "*", "rate": null, "rate_error": null)",
       R"({"bdiv": 0, "rate": 230400.00, "error": -7.84, "within": false})"},
      // PIC, BRGH=0: datasheet 1, -32.18 %, the nearer of 0 and 1
      {"10", "64", "115200",
       R"("bdiv": 0, "bdiv_text": "0", "error_text": "*35.6*", "rate": 156250.00, "rate_error": 35.63)",
       R"({"bdiv": 1, "rate": 78125.00, "error": -32.18, "within": false})"},
      // setbaud: 4 MHz, 9600 -> UBRR 25; 38400 with U2X -> 12
      {"4", "16", "9600",
       R"("bdiv": 25, "bdiv_text": "25", "error_text": " 0.2", "rate": 9615.38, "rate_error": 0.16)",
       R"({"bdiv": 25, "rate": 9615.38, "error": 0.16, "within": true})"},
      {"4", "8", "38400",
       R"("bdiv": 12, "bdiv_text": "12", "error_text": " 0.2", "rate": 38461.54, "rate_error": 0.16)",
       R"({"bdiv": 12, "rate": 38461.54, "error": 0.16, "within": true})"},
  };
  for (const auto& c : cases) {
    const TOutcome run = RunArgs({"--pre", c.pre, "--rates", c.baud, "--detail", "--json", c.mhz});
    EXPECT_EQ(run.exit_code, 0) << c.mhz << " " << c.baud;
    EXPECT_EQ(run.message, "");
    const std::string record = std::string(R"({"baud": )") + c.baud + R"(, "pre": )" + c.pre +
                               ", " + c.table + R"(, "best": )" + c.best + "}";
    EXPECT_NE(run.out.find(record), std::string::npos) << record << "\n" << run.out;
    EXPECT_TRUE(IsJsonLine(run.out));
  }

  const TOutcome whole = RunWords("--pre 16,8 --rates 57600,115200 --detail --json 16");
  EXPECT_EQ(whole.out.substr(0, whole.out.find("\"records\"")),
            R"({"fosc": 16000000, "divmask": 4095, "max_rate": {"16": 1000000.00, "8": 2000000.00}, )");
  EXPECT_TRUE(IsJsonLine(whole.out));
  // Rates outer, prescalers inner, each in its order.
  std::vector<std::string> order;
  for (size_t at = 0; (at = whole.out.find("{\"baud\": ", at)) != std::string::npos; ++at) {
    order.push_back(whole.out.substr(at + 9, whole.out.find(", \"bdiv\"", at) - at - 9));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"57600, \"pre\": 16", "57600, \"pre\": 8",
                                             "115200, \"pre\": 16", "115200, \"pre\": 8"}));
}

TEST(CliViewsTest, DetailTextAndCsv) {
  const TOutcome text = RunWords("--pre 16,8 --rates 57600,115200 --detail 16.0");
  EXPECT_EQ(text.exit_code, 0);
  // clang-format off
  EXPECT_EQ(text.out,
            "  baud  pre  bdiv  error%       rate  rate_error%  best_bdiv  best_rate  best_error%  within    max_rate\n"
            " 57600   16  16    * 2.1*   58823.53         2.12         16   58823.53         2.12  no      1000000.00\n"
            " 57600    8  33    * 2.1*   58823.53         2.12         34   57142.86        -0.79  yes     2000000.00\n"
            "115200   16  7     * 8.5*  125000.00         8.51          8  111111.11        -3.55  no      1000000.00\n"
            "115200    8  16    * 2.1*  117647.06         2.12         16  117647.06         2.12  no      2000000.00\n");
  // clang-format on

  // With a decimal comma every number that holds one is quoted; records end
  // with CR LF.
  const TOutcome csv = RunWords("--csv --decimal-separator , --pre 8 --rates 57600 --detail 16");
  EXPECT_EQ(csv.exit_code, 0);
  EXPECT_EQ(csv.out,
            "baud,pre,bdiv,error%,rate,rate_error%,best_bdiv,best_rate,best_error%,within,max_rate\r\n"
            "57600,8,33,\"* 2,1*\",\"58823,53\",\"2,12\",34,\"57142,86\",\"-0,79\",yes,"
            "\"2000000,00\"\r\n");
  // A field holding the quote itself has it doubled.
  const TOutcome quoted = RunArgs({"--csv", "--decimal-separator", "\"", "--rates", "300", "8"});
  EXPECT_EQ(quoted.out, "baud,div16_bdiv,div16_error%\r\n300,1665,\" 0\"\"0\"\r\n");
}

// --tolerance moves the line between within and not, decided on the exact
// error: -0.79 is within 0.8 and not within 0.79.
TEST(CliViewsTest, ToleranceDecidesWithin) {
  const struct {
    const char* tolerance;
    const char* within;
  } cases[] = {{"0.8", "true"}, {"0.79", "false"}, {"0.7937", "true"}, {"0.7936", "false"},
               {"100", "true"}};
  for (const auto& c : cases) {
    const TOutcome run = RunArgs(
        {"--pre", "8", "--rates", "57600", "--tolerance", c.tolerance, "--detail", "--json", "16"});
    EXPECT_EQ(run.exit_code, 0) << c.tolerance;
    EXPECT_NE(run.out.find(std::string("\"error\": -0.79, \"within\": ") + c.within),
              std::string::npos)
        << c.tolerance << "\n" << run.out;
  }
}

// --rates gives the table's own rows for any rates: the thirteen given as a
// list print what no list prints, and a rate beyond the thirteenth entry has
// the row it has anywhere else.
TEST(CliViewsTest, RatesKeepTheTablesRows) {
  const std::string thirteen = "300,600,1200,2400,4800,9600,19200,38400,57600,115200,250000,"
                               "500000,1000000";
  for (const char* form : {"", "--json "}) {
    const TOutcome plain = RunWords(std::string(form) + "--pre 64,16,8,4 8.0");
    const TOutcome listed = RunWords(std::string(form) + "--pre 64,16,8,4 --rates " + thirteen + " 8.0");
    EXPECT_EQ(listed.exit_code, 0);
    EXPECT_EQ(listed.out, plain.out) << form;
  }
  const TOutcome long_list =
      RunWords("--pre 64,16,8,4 --rates 1000000,31250,74880,14400,28800,76800,230400,460800,921600,"
               "300,600,1200,2400,4800,115200,9600 8.0");
  const TOutcome plain = RunWords("--pre 64,16,8,4 8.0");
  const std::vector<std::string> lines = Lines(long_list.out);
  ASSERT_EQ(lines.size(), 17u) << long_list.out;
  EXPECT_EQ(lines[3].substr(0, 5), "74880");
  // 1000000 in the first group of thirteen, 115200 and 9600 in the second, as
  // in the plain table (whose columns are as wide, 1000000 being the widest
  // rate in both).
  for (const size_t line : {1u, 15u, 16u}) {
    EXPECT_NE(plain.out.find(lines[line] + "\n"), std::string::npos) << lines[line];
  }
}

TEST(CliViewsTest, CrystalView) {
  const TOutcome run = RunWords("--pre 64,16,8 --crystals --rates 9600,115200,250000");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.message, "");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 15u) << run.out;
  // clang-format off
  EXPECT_EQ(lines[0],  "MHz      9600         115200       250000        within");
  // The window's presets in their order; a tie goes to the prescaler first in
  // 64, 16, 8, 4 (1.8432 MHz, 9600: 64:2 and 16:11 and 8:23 are all exact).
  EXPECT_EQ(lines[1],  "1.0      8:12 0.16    *8:0 8.51*   *8:0 -50.00*       1");
  EXPECT_EQ(lines[2],  "1.8432   64:2 0.00    16:0 0.00    *8:0 -7.84*        2");
  EXPECT_EQ(lines[9],  "10.0     16:64 0.16   8:10 -1.36   8:4 0.00           3");
  EXPECT_EQ(lines[14], "20.0     16:129 0.16  16:10 -1.36  16:4 0.00          3");
  // clang-format on

  const TOutcome json = RunWords("--crystals 16 --json --rates 9600,115200 --pre 16,8");
  EXPECT_EQ(json.out,
            R"({"rates": [9600, 115200], "crystals": [{"mhz": "16", "fosc": 16000000, "settings": )"
            R"([{"baud": 9600, "pre": 16, "bdiv": 103, "rate": 9615.38, "error": 0.16, "within": true}, )"
            R"({"baud": 115200, "pre": 8, "bdiv": 16, "rate": 117647.06, "error": 2.12, "within": false}], )"
            R"("within": 1}]})"
            "\n");

  // With a decimal comma the list is separated by semicolons.
  const TOutcome csv =
      RunArgs({"--decimal-separator", ",", "--crystals", "1,8432;16", "--rates", "9600", "--csv"});
  EXPECT_EQ(csv.exit_code, 0);
  EXPECT_EQ(csv.out, "MHz,9600,within\r\n\"1,8432\",\"16:11 0,00\",1\r\n16,\"16:103 0,16\",1\r\n");
}

TEST(CliViewsTest, BadOptionValuesExitWith2NamingThem) {
  const struct {
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {{"--rates", "0", "8"}, "--rates takes whole rates from 1 to 33554431 separated by commas, not '0'"},
      {{"--rates", "300,33554432", "8"}, "--rates takes whole rates from 1 to 33554431 separated by commas, not '33554432'"},
      {{"--rates", "300,,600", "8"}, "--rates takes whole rates from 1 to 33554431 separated by commas, not ''"},
      {{"--rates", "", "8"}, "--rates takes whole rates from 1 to 33554431 separated by commas, not ''"},
      {{"--rates=+9600", "8"}, "--rates takes whole rates from 1 to 33554431 separated by commas, not '+9600'"},
      {{"--rates", "9600 ", "8"}, "--rates takes whole rates from 1 to 33554431 separated by commas, not '9600 '"},
      {{"--rates", "99999999999999999999999", "8"}, "--rates takes whole rates from 1 to 33554431 separated by commas, not '99999999999999999999999'"},
      {{"--rates"}, "--rates needs a value"},
      {{"--detail", "--tolerance", "0", "8"}, "--tolerance takes a percentage above 0 and at most 100, not '0'"},
      {{"--detail", "--tolerance", "100.5", "8"}, "--tolerance takes a percentage above 0 and at most 100, not '100.5'"},
      {{"--detail", "--tolerance", "0,5", "8"}, "--tolerance takes a percentage above 0 and at most 100, not '0,5'"},
      {{"--tolerance", "1", "8"}, "--tolerance applies to --detail, --crystals, --generator and --end"},
      {{"--crystals", "8,abc"}, "--crystals takes frequencies in MHz, not 'abc': 'abc' is not a valid floating point value."},
      {{"--crystals=3000"}, "--crystals takes frequencies in MHz, not '3000': 3000 MHz is beyond 2147.483647 MHz: the frequency is in MHz, not Hz"},
      {{"--crystals", "8", "16"}, "unexpected argument '16'"},
      {{"--crystals", "--pre", "none"}, "--crystals needs at least one prescaler"},
      {{"--json", "--csv", "8"}, "--json and --csv exclude each other"},
      {{"--detail", "--crystals"}, "--detail and --crystals are two views; choose one"},
      {{"--detail"}, "no frequency given"},
      // Whole names only; a value only where the option takes one, and the
      // optional list of --crystals never begins with a minus.
      {{"--det", "8"}, "unknown option '--det'"},
      {{"--json=1", "8"}, "unknown option '--json=1'"},
      {{"-h=1"}, "unknown option '-h=1'"},
      {{"--pre=", "8"}, "--pre takes prescalers from 64,16,8,4 or none, not ''"},
      {{"--crystals", "-", "8"}, "unexpected argument '-'"},
  };
  for (const auto& c : cases) {
    const TOutcome run = RunArgs(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.first_line;
    EXPECT_EQ(run.out, "") << c.first_line;
    EXPECT_EQ(run.message, std::string("veltrano-table: ") + c.first_line);
  }
  // A frequency the table refuses is a failed calculation, in every view.
  for (const char* view : {"--detail", "--csv", "--rates=300"}) {
    const TOutcome run = RunArgs({view, "abc"});
    EXPECT_EQ(run.exit_code, 1) << view;
    EXPECT_EQ(run.message, "'abc' is not a valid floating point value.") << view;
  }
}

// Every view but the plain divisor table shows exact figures of a clock:
// one below 1 Hz, one typed in Hz and a number written with the other
// decimal separator are refused, naming the entry, wherever a clock is read.
TEST(CliViewsTest, BadClocksAndSlipsExitWith2NamingThem) {
  const std::string low = "the clock must be at least 1 Hz";
  const std::string hz = " MHz is beyond 2147.483647 MHz: the frequency is in MHz, not Hz";
  const std::string point = "is not a valid floating point value: the decimal separator is '.', not ',' (--decimal-separator sets it)";
  const std::string comma = "is not a valid floating point value: the decimal separator is ',', not '.' (--decimal-separator sets it)";
  const std::string given = "FREQUENCY_MHZ takes a frequency in MHz, not ";
  const std::string crystals = "--crystals takes frequencies in MHz, not ";
  const std::string clock = "--end avr: clock takes a frequency in MHz, not ";
  const struct {
    std::vector<std::string> args;
    std::string first_line;
    // clang-format off
  } cases[] = {
      {{"--generator", "avr", "--rates", "9600", "--", "-16"}, given + "'-16': " + low},
      {{"--generator", "avr", "--rates", "9600", "0"}, given + "'0': " + low},
      {{"--generator", "avr", "--detail", "0"}, given + "'0': " + low},
      {{"--generator", "custom", "--", "-0"}, given + "'-0': " + low},
      // Rounded to whole Hz: 0.4 Hz is 0.
      {{"--generator", "avr", "0.0000004"}, given + "'0.0000004': " + low},
      {{"--generator", "avr", "--", "-1e4930"}, given + "'-1e4930': " + low},
      {{"--detail", "0"}, given + "'0': " + low},
      {{"--generator", "avr", "--crystals=16,0"}, crystals + "'0': " + low},
      {{"--crystals=-16"}, crystals + "'-16': " + low},
      {{"--end", "avr", "--end", "avr", "0"}, given + "'0': " + low},
      {{"--end", "avr,clock=0", "--end", "avr", "16"}, clock + "'0': " + low},
      {{"--end", "avr", "--end", "avr,clock=16", "--crystals=0"}, crystals + "'0': " + low},
      {{"--generator", "avr", "16000000"}, given + "'16000000': 16000000" + hz},
      {{"--generator", "avr", "--detail", "2147.4836475"}, given + "'2147.4836475': 2147.4836475" + hz},
      {{"--generator", "stm32", "1e13"}, given + "'1e13': 1e13" + hz},
      {{"--generator", "avr", "1e4930"}, given + "'1e4930': 1e4930" + hz},
      {{"--crystals=16,16000000"}, crystals + "'16000000': 16000000" + hz},
      {{"--end", "avr,clock=16000000", "--end", "avr", "16"}, clock + "'16000000': 16000000" + hz},
      {{"--end", "avr", "--end", "avr", "16000000"}, given + "'16000000': 16000000" + hz},
      {{"--generator", "avr", "16,0"}, given + "'16,0': '16,0' " + point},
      {{"--detail", "1,8432"}, given + "'1,8432': '1,8432' " + point},
      {{"--end", "avr", "--end", "avr", "16,0"}, given + "'16,0': '16,0' " + point},
      {{"--decimal-separator", ",", "--generator", "avr", "16.0"}, given + "'16.0': '16.0' " + comma},
      {{"--decimal-separator", ",", "--crystals", "8;16.0"}, crystals + "'16.0': '16.0' " + comma},
      {{"--decimal-separator", ",", "--end", "avr;clock=16.0", "--end", "avr", "16"}, clock + "'16.0': '16.0' " + comma},
  };
  // clang-format on
  for (const auto& c : cases) {
    const TOutcome run = RunArgs(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.first_line;
    EXPECT_EQ(run.out, "") << c.first_line;
    EXPECT_EQ(run.message, "veltrano-table: " + c.first_line);
  }
  // The largest clock is taken; a text that no separator makes a number is
  // the calculation's failure, as before.
  EXPECT_EQ(RunWords("--generator avr --rates 9600 2147.483647").exit_code, 0);
  for (const auto& [text, message] :
       {std::pair{"abc", "'abc' is not a valid floating point value."},
        std::pair{"16,0,0", "'16,0,0' is not a valid floating point value."},
        std::pair{"1.2.3", "'1.2.3' is not a valid floating point value."}}) {
    const TOutcome run = RunArgs({"--decimal-separator", ".", "--generator", "avr", text});
    EXPECT_EQ(run.exit_code, 1) << text;
    EXPECT_EQ(run.message, message) << text;
  }
  // The plain table is the window's: any sign, and its own failures.
  const TOutcome negative = RunWords("--rates 300 -- -16");
  EXPECT_EQ(negative.exit_code, 0);
  EXPECT_EQ(negative.out, "baud  div16_bdiv  div16_error%\n300   *-3334*     *\n");
  const TOutcome zero = RunWords("--rates 300 0");
  EXPECT_EQ(zero.exit_code, 0);
  EXPECT_EQ(zero.out, "baud  div16_bdiv  div16_error%\n300   *-1*        *\n");
  for (const auto& [text, message] : {std::pair{"16000000", "Range check error."},
                                      std::pair{"16,0", "'16,0' is not a valid floating point value."}}) {
    const TOutcome run = RunArgs({"--rates", "300", text});
    EXPECT_EQ(run.exit_code, 1) << text;
    EXPECT_EQ(run.message, message) << text;
  }
}

// A message shows a bounded piece of any value it echoes: the first 64
// characters and "...", whole UTF-8 sequences, wherever the value stands; a
// value of 64 characters is shown whole.
TEST(CliViewsTest, MessagesShowTheFirst64CharactersOfAValue) {
  const std::string a100k(100000, 'A');
  const std::string piece = std::string(64, 'A') + "...";
  const struct {
    std::vector<std::string> args;
    int exit_code;
    int pieces;  // how many times the message shows the piece
  } cases[] = {
      {{a100k}, 1, 1},
      {{"--end", "avr", "--end", "avr", a100k}, 1, 1},
      {{"--pre", a100k, "8"}, 2, 1},
      {{"--bits", a100k, "8"}, 2, 1},
      {{"--rates", "300," + a100k, "8"}, 2, 1},
      {{"--detail", "--tolerance", a100k, "8"}, 2, 1},
      {{"--decimal-separator", a100k, "8"}, 2, 1},
      {{"--generator", a100k, "8"}, 2, 1},
      {{"--generator", "custom", "--range", a100k, "8"}, 2, 1},
      {{"--generator", "custom", "--oversampling", a100k, "8"}, 2, 1},
      {{"--crystals=16," + a100k}, 2, 2},
      {{"--end", a100k, "--end", "avr", "8"}, 2, 1},
      {{"--end", "avr," + a100k, "--end", "avr", "8"}, 2, 1},
      {{"--end", "avr,mode=" + a100k, "--end", "avr", "8"}, 2, 1},
      {{"--end", "avr,clock=" + a100k, "--end", "avr", "8"}, 2, 2},
      {{"--end", "avr,tolerance=" + a100k, "--end", "avr", "8"}, 2, 1},
      {{"--end", "avr,receiver=" + a100k, "--end", "avr", "8"}, 2, 1},
      {{"--end", "avr,mode=U2X=0,register=" + a100k, "--end", "avr", "8"}, 2, 1},
      {{"--end", "avr", "--end", "avr", "--frame", a100k, "8"}, 2, 1},
      {{"--" + a100k}, 2, 1},
      {{"8", a100k}, 2, 1},
      {{"--generator", "ftdi-r", a100k}, 2, 1},
  };
  for (const auto& c : cases) {
    const TOutcome run = RunArgs(c.args);
    const std::string shown = run.message.substr(0, 80);
    EXPECT_EQ(run.exit_code, c.exit_code) << shown;
    EXPECT_LT(run.message.size(), 1024u) << shown;
    int pieces = 0;
    for (size_t at = run.message.find("AAA..."); at != std::string::npos;
         at = run.message.find("AAA...", at + 1)) {
      ++pieces;
    }
    EXPECT_EQ(pieces, c.pieces) << run.message;
    // "--AAA..." shows two dashes and 62 letters.
    if (c.args[0] != "--" + a100k) {
      EXPECT_NE(run.message.find(piece), std::string::npos) << run.message;
    }
    EXPECT_EQ(run.message.find(std::string(65, 'A')), std::string::npos) << shown;
  }

  const struct {
    std::string value;
    std::string shown;
  } edges[] = {
      {std::string(64, 'b'), std::string(64, 'b')},
      {std::string(65, 'b'), std::string(64, 'b') + "..."},
      // Two-byte letters count as one each and are never cut.
      {[] {
         std::string e;
         for (int i = 0; i < 100; ++i) e += "\xc3\xa9";
         return e;
       }(),
       [] {
         std::string e;
         for (int i = 0; i < 64; ++i) e += "\xc3\xa9";
         return e + "...";
       }()},
  };
  for (const auto& e : edges) {
    EXPECT_EQ(RunArgs({"--pre", e.value, "8"}).message,
              "veltrano-table: --pre takes prescalers from 64,16,8,4 or none, not '" + e.shown +
                  "'");
    EXPECT_EQ(RunArgs({e.value}).message, "'" + e.shown + "' is not a valid floating point value.");
  }
}

// A view of more cells than kMaxCells, rows times columns of its text form,
// is refused before any of it is worked out, with its count of cells: for
// each view its rows (rates, rates and modes, crystals, two directions a
// rate) times its columns.
TEST(CliViewsTest, ViewsBeyondTheCellLimitAreRefusedWithTheirCount) {
  const auto ones = [](size_t n) {
    std::string list = "1";
    for (size_t i = 1; i < n; ++i) list += ",1";
    return list;
  };
  const auto sixteens = [](size_t n) {
    std::string list = "16";
    for (size_t i = 1; i < n; ++i) list += ",16";
    return list;
  };
  const struct {
    std::vector<std::string> args;
    uint64_t cells;
  } cases[] = {
      // baud and 2 columns for each of 4 prescalers: 9.
      {{"--pre", "64,16,8,4", "--rates", ones(1111112), "16"}, 1111112ull * 9},
      // baud and 3 columns for each of avr's 2 modes: 7.
      {{"--generator", "avr", "--rates", ones(1428572), "16"}, 1428572ull * 7},
      // nxp-lpuart's 29 modes a rate, 11 columns.
      {{"--generator", "nxp-lpuart", "--detail", "--csv", "--rates", ones(31348), "48"},
       31348ull * 29 * 11},
      // the table's: 16 and 8 a rate, 11 columns.
      {{"--pre", "16,8", "--detail", "--json", "--rates", ones(454546), "16"}, 454546ull * 2 * 11},
      // MHz, a column a rate, and the count.
      {{"--crystals", sixteens(1000), "--rates", ones(9999)}, 1000ull * 10001},
      {{"--rates", ones(714286), "--crystals"}, 14ull * 714288},
      {{"--end", "avr", "--end", "stm32,clock=72", "--crystals", sixteens(1000), "--rates",
        ones(9999)},
       1000ull * 10001},
      // two lines a rate of 24 columns.
      {{"--end", "avr", "--end", "stm32", "--rates", ones(208334), "16"}, 208334ull * 2 * 24},
  };
  for (const auto& c : cases) {
    ASSERT_GT(c.cells, veltrano::cli::kMaxCells);
    const TOutcome run = RunArgs(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.message, "veltrano-table: the view would have " + std::to_string(c.cells) +
                               " cells (rows times columns), beyond the limit of " +
                               std::to_string(veltrano::cli::kMaxCells) +
                               " cells; ask for fewer rates or crystals");
  }
}

// Each family's manual example through --generator and --detail --json: the
// register as the manual writes it, the exact rate and the signed error.
TEST(CliGeneratorTest, ManualExamplesThroughDetailJson) {
  const struct {
    const char* generator;
    const char* mhz;
    const char* baud;
    const char* record;  // the record of the example's mode, from "mode" to the end of "best"
  } cases[] = {
      // ATmega datasheet, 16 MHz, U2X=1
      {"avr", "16", "57600",
       R"("mode": "U2X=1", "best": {"register": "34", "rate": 57142.86, "error": -0.79, "within": true})"},
      // AVR-Dx: BAUD = 64 * fclk / (16 * baud), 556 at 16 MHz
      {"avr-dx", "16", "115200",
       R"("mode": "CLK2X=0", "best": {"register": "556", "rate": 115107.91, "error": -0.08, "within": true})"},
      // PIC18F46J11 Example 20-1: 16 MHz, 9600, x64 -> 25 (9615, 0.16 %)
      {"pic", "16", "9600",
       R"("mode": "BRG16=0 BRGH=0", "best": {"register": "25", "rate": 9615.38, "error": 0.16, "within": true})"},
      // RM0008: 72 MHz 115200 -> USARTDIV 39.0625, BRR 0x271
      {"stm32", "72", "115200",
       R"("mode": "OVER8=0", "best": {"register": "0x271", "rate": 115200.00, "error": 0.00, "within": true})"},
      // RM0008: 36 MHz -> the manual's 19.5 is a tie in 1/16 steps; 19.5625 is nearer
      {"stm32", "36", "115200",
       R"("mode": "OVER8=0", "best": {"register": "0x139", "rate": 115015.97, "error": -0.16, "within": true})"},
      // RM0090: 8 MHz, OVER8=0, 115200 -> 4.3125 (115942, 0.64 %)
      {"stm32", "8", "115200",
       R"("mode": "OVER8=0", "best": {"register": "0x45", "rate": 115942.03, "error": 0.64, "within": true})"},
      // RM0367: 8 MHz 9600 -> 0x341, with OVER8 0x681
      {"stm32", "8", "9600",
       R"("mode": "OVER8=1", "best": {"register": "0x681", "rate": 9603.84, "error": 0.04, "within": true})"},
      // PL011 TRM: 4 MHz 115200 -> IBRD 2, FBRD 11 (exact 115107.9)
      {"pl011", "4", "115200",
       R"("mode": "16x", "best": {"register": "2/11", "rate": 115107.91, "error": -0.08, "within": true})"},
      // RP2040: 125 MHz 115200 -> 67/52 (115207)
      {"pl011", "125", "115200",
       R"("mode": "16x", "best": {"register": "67/52", "rate": 115207.37, "error": 0.01, "within": true})"},
      // ESP32, 80 MHz APB clock
      {"esp32", "80", "115200",
       R"("mode": "CLKDIV", "best": {"register": "694+7/16", "rate": 115201.15, "error": 0.00, "within": true})"},
      // TL16C550C at 1.8432 MHz: 2000 -> 58, 110 -> 1047
      {"16550", "1.8432", "2000",
       R"("mode": "16x", "best": {"register": "58", "rate": 1986.21, "error": -0.69, "within": true})"},
      {"16550", "1.8432", "110",
       R"("mode": "16x", "best": {"register": "1047", "rate": 110.03, "error": 0.03, "within": true})"},
      // C501 at 11.0592 MHz: 9600 -> TH1 0xFD; 19200 with SMOD -> 0xFD
      {"8051", "11.0592", "9600",
       R"("mode": "SMOD=0", "best": {"register": "0xFD", "rate": 9600.00, "error": 0.00, "within": true})"},
      {"8051", "11.0592", "19200",
       R"("mode": "SMOD=1", "best": {"register": "0xFD", "rate": 19200.00, "error": 0.00, "within": true})"},
      // K20 reference manual, module clock 10.2 MHz: 38400 -> SBR 16, BRFA 19
      {"kinetis", "10.2", "38400",
       R"("mode": "16x", "best": {"register": "SBR 16 BRFA 19", "rate": 38418.08, "error": 0.05, "within": true})"},
      // SAM3X/SAM4 Baud Rate Example: 3.6864 MHz, 38400 -> CD 6
      {"sam3x", "3.6864", "38400",
       R"("mode": "OVER=0", "best": {"register": "CD 6 FP 0", "rate": 38400.00, "error": 0.00, "within": true})"},
      // SAM D21 fractional formula, 48 MHz 16x: 57600 -> BAUD 52, FP 1
      {"samd", "48", "57600",
       R"("mode": "SAMPR=1", "best": {"register": "BAUD 52 FP 1", "rate": 57553.96, "error": -0.08, "within": true})"},
      // LPUART, 4 MHz, 16x: 9600 -> SBR 26
      {"nxp-lpuart", "4", "9600",
       R"("mode": "OSR=15", "best": {"register": "26", "rate": 9615.38, "error": 0.16, "within": true})"},
      // RM0016: 10 MHz 9600 -> UART_DIV 0x0412
      {"stm8", "10", "9600",
       R"("mode": "UART_DIV", "best": {"register": "BRR1=0x41 BRR2=0x02", "rate": 9596.93, "error": -0.03, "within": true})"},
      // STM32 LPUART on a 32.768 kHz LSE: 9600 -> 0x36A
      {"stm32-lpuart", "0.032768", "9600",
       R"("mode": "LPUARTDIV", "best": {"register": "0x36A", "rate": 9597.95, "error": -0.02, "within": true})"},
      // UM10360 Example 2: 12 MHz 115200; the manual's flowchart and LPCOpen
      // give DLL 4 with 5/8, DL 6 with 1/12 is the same rate with the larger DL
      {"lpc", "12", "115200",
       R"("mode": "16x", "best": {"register": "DLM 0 DLL 6 DIVADDVAL 1 MULVAL 12", "rate": 115384.62, "error": 0.16, "within": true}, )"
       R"("drivers": [{"name": "LPCOpen", "register": "DLM 0 DLL 4 DIVADDVAL 5 MULVAL 8", "rate": 115384.62, "error": 0.16, "within": true, "fault": null}, )"
       R"({"name": "flowchart", "register": "DLM 0 DLL 4 DIVADDVAL 5 MULVAL 8", "rate": 115384.62, "error": 0.16, "within": true, "fault": null}])"},
      // SCI tables (H8/36049, 16 MHz): 9600 -> n 0 N 51, 0.16 %; the bit rate
      // modulation comes nearer
      {"rx-sci", "16", "9600",
       R"("mode": "ABCS=0 BGDM=0", "best": {"register": "n=0 N=46 MDDR=231", "rate": 9599.40, "error": -0.01, "within": true}, )"
       R"("driver": {"name": "BRR-table", "register": "n=0 N=51", "rate": 9615.38, "error": 0.16, "within": true, "fault": null})"},
      // SCI tables (H8S/2117, 20 MHz): 110 -> n 3 N 88, -0.25 %
      {"rx-sci", "20", "110",
       R"("mode": "ABCS=0 BGDM=0", "best": {"register": "n=3 N=85 MDDR=248", "rate": 110.01, "error": 0.00, "within": true}, )"
       R"("driver": {"name": "BRR-table", "register": "n=3 N=88", "rate": 109.73, "error": -0.25, "within": true, "fault": null})"},
      // ESP-IDF at the APB clock of 80 MHz: no pre-division, CLKDIV 694 + 7/16
      {"esp32-s3", "80", "115200",
       R"("mode": "CLKDIV", "best": {"register": "SCLK_DIV_NUM 0 CLKDIV 694 FRAG 7", "rate": 115201.15, "error": 0.00, "within": true}, )"
       R"("driver": {"name": "ESP-IDF", "register": "SCLK_DIV_NUM 0 CLKDIV 694 FRAG 7", "rate": 115201.15, "error": 0.00, "within": true, "fault": null})"},
      // SAM D21 arithmetic, 48 MHz 16x: 65536 * (1 - 16 * 115200 / 48e6) = 63019.4
      {"samd-arith", "48", "115200",
       R"("mode": "SAMPR=0", "best": {"register": "BAUD 63019", "rate": 115219.12, "error": 0.02, "within": true})"},
  };
  for (const auto& c : cases) {
    ExpectDetailRecord({"--generator", c.generator, "--rates", c.baud, "--detail", "--json", c.mhz},
                       std::string(R"({"generator": ")") + c.generator + "\"", c.baud, c.record);
  }
}

// Where a family's driver rounds otherwise, the detail view shows its setting
// beside the best one, named for the driver; null where the driver does not
// use the mode.
TEST(CliGeneratorTest, DriverRoundingBesideTheBest) {
  const TOutcome dx = RunWords("--generator avr-dx --rates 115200 --detail --json 16");
  EXPECT_NE(dx.out.find(R"("best": {"register": "556", "rate": 115107.91, "error": -0.08, "within": true}, )"
                        R"("driver": {"name": "DxCore/megaTinyCore", "register": "555", "rate": 115315.32, "error": 0.10, "within": true, "fault": null}})"),
            std::string::npos)
      << dx.out;
  EXPECT_NE(dx.out.find(R"("mode": "CLK2X=1", "best": {"register": "1111", "rate": 115211.52, "error": 0.01, "within": true}, "driver": null})"),
            std::string::npos)
      << dx.out;
  EXPECT_TRUE(IsJsonLine(dx.out));

  const TOutcome esp = RunWords("--generator esp32 --rates 115555 --detail 8");
  EXPECT_EQ(esp.exit_code, 0);
  // clang-format off
  EXPECT_EQ(esp.out,
            "  baud  mode    best_CLKDIV  best_rate  best_error%  within    max_rate  ESP-IDF_CLKDIV  ESP-IDF_rate  ESP-IDF_error%  ESP-IDF_fault  arduino-esp32_CLKDIV  arduino-esp32_rate  arduino-esp32_error%  arduino-esp32_fault\n"
            "115555  CLKDIV  69+4/16      115523.47        -0.03  yes     8000000.00  69+3/16            115627.82            0.06             no  8+10/16                        115942.03                  0.33                   no\n");
  // clang-format on
}

// nRF52 runs from its own 16 MHz clock and takes no frequency: its table
// value (115200, which nrfx's UARTE driver writes too) and a derived one,
// for which nrfx has no value; the nRF52 data sheet prints 115108.
TEST(CliGeneratorTest, FixedClockTakesNoFrequency) {
  const TOutcome run = RunWords("--generator nrf52 --rates 115200,100000 --detail --json");
  EXPECT_EQ(run.exit_code, 0) << run.message;
  EXPECT_EQ(run.out,
            R"({"generator": "nrf52", "fosc": 16000000, "register_name": "BAUDRATE", )"
            R"("max_rate": {"BAUDRATE": 1000000.00}, "records": [)"
            R"({"baud": 115200, "mode": "BAUDRATE", "best": {"register": "0x01D60000", "rate": 115107.91, "error": -0.08, "within": true}, )"
            R"("driver": {"name": "nrfx", "register": "0x01D60000", "rate": 115107.91, "error": -0.08, "within": true, "fault": null}}, )"
            R"x({"baud": 100000, "mode": "BAUDRATE", "best": {"register": "0x01999000 (derived)", "rate": 100000.00, "error": 0.00, "within": true}, )x"
            R"x("driver": null}]})x"
            "\n");
  EXPECT_TRUE(IsJsonLine(run.out));
  const TOutcome table = RunWords("--generator nrf52 --rates 9600");
  EXPECT_EQ(table.exit_code, 0);
  EXPECT_EQ(table.out,
            "      BAUDRATE\n"
            "baud  BAUDRATE       rate  error%\n"
            "9600  0x00275000  9598.08  -0.02\n");
}

// The generator's own view has its modes as columns; the crystal view and CSV
// are the prescaler views' own.
TEST(CliGeneratorTest, GeneratorTableAndCrystals) {
  const TOutcome table = RunWords("--generator stm32 --rates 9600,115200 8");
  EXPECT_EQ(table.exit_code, 0);
  // RM0367: 8 MHz 9600 -> 0x341, with OVER8 0x681; RM0090: 8 MHz 115200 -> 0x45
  EXPECT_EQ(table.out,
            "        OVER8=0                     OVER8=1\n"
            "  baud  BRR           rate  error%  BRR           rate  error%\n"
            "  9600  0x341      9603.84  0.04    0x681      9603.84  0.04\n"
            "115200  0x45     115942.03  0.64    0x85     115942.03  0.64\n");
  const TOutcome marked = RunWords("--generator 8051 --rates 19200 --tolerance 0.5 --csv 11.0592");
  EXPECT_EQ(marked.out,
            "baud,SMOD=0_TH1,SMOD=0_rate,SMOD=0_error%,SMOD=1_TH1,SMOD=1_rate,SMOD=1_error%\r\n"
            "19200,0xFE,14400.00,*-25.00*,0xFD,19200.00,0.00\r\n");
  const TOutcome json = RunWords("--generator pl011 --rates 115200 --json 4");
  EXPECT_EQ(json.out,
            R"({"generator": "pl011", "fosc": 4000000, "columns": ["baud", "16x_IBRD/FBRD", )"
            R"("16x_rate", "16x_error%"], "rows": [["115200", "2/11", "115107.91", "-0.08"]]})"
            "\n");

  const TOutcome crystals = RunWords("--generator avr-dx --crystals 1,1.8432,20 --rates 9600,115200");
  EXPECT_EQ(crystals.exit_code, 0);
  EXPECT_EQ(crystals.out,
            "MHz     9600                115200              within\n"
            "1       CLK2X=1:833 0.04    CLK2X=1:69 0.64          2\n"
            "1.8432  CLK2X=0:768 0.00    CLK2X=0:64 0.00          2\n"
            "20      CLK2X=1:16667 0.00  CLK2X=1:1389 -0.01       2\n");
  const TOutcome crystals_json = RunWords("--generator 8051 --crystals 11.0592 --rates 19200 --json");
  EXPECT_EQ(crystals_json.out,
            R"({"generator": "8051", "rates": [19200], "crystals": [{"mhz": "11.0592", "fosc": 11059200, )"
            R"("settings": [{"baud": 19200, "mode": "SMOD=1", "register": "0xFD", "rate": 19200.00, )"
            R"("error": 0.00, "within": true}], "within": 1}]})"
            "\n");
}

// The USB-to-serial bridges through --detail --json, with no frequency:
// each at its own clock ("fosc"), the vendor's example or table row as the
// best setting, and what the usual driver programs beside it.
TEST(CliGeneratorTest, BridgesThroughDetailJson) {
  const struct {
    const char* generator;
    const char* fosc;
    const char* baud;
    const char* record;  // from "mode" to the end of the record
  } cases[] = {
      // AN232B-05: 490000 baud, divisor 6.125, 489795.9; up to Linux 4.19
      // ftdi_sio cut 6.122 to 6.000
      {"ftdi-r", "48000000", "490000",
       R"j("mode": "16x", "best": {"register": "0x0C006 (6.125)", "rate": 489795.92, "error": -0.04, "within": true}, )j"
       R"j("drivers": [{"name": "ftdi_sio", "register": "0x0C006 (6.125)", "rate": 489795.92, "error": -0.04, "within": true, "fault": null}, )j"
       R"j({"name": "ftdi_sio-4.19", "register": "0x00006 (6.000)", "rate": 500000.00, "error": 2.04, "within": false, "fault": null}]})j"},
      // ftdi_sio rounds the divisor: 5, where 5.125 gives the nearer rate
      {"ftdi-r", "48000000", "592600",
       R"j("mode": "16x", "best": {"register": "0x0C005 (5.125)", "rate": 585365.85, "error": -1.22, "within": true}, )j"
       R"j("drivers": [{"name": "ftdi_sio", "register": "0x00005 (5.000)", "rate": 600000.00, "error": 1.25, "within": true, "fault": null}, )j"
       R"j({"name": "ftdi_sio-4.19", "register": "0x00005 (5.000)", "rate": 600000.00, "error": 1.25, "within": true, "fault": null}]})j"},
      // AN_120: with the 10x clock, divisor 1 is 8 MBaud
      {"ftdi-h", "120000000", "8000000",
       R"j("mode": "10x", "best": {"register": "0x20001 (1.500)", "rate": 8000000.00, "error": 0.00, "within": true}, )j"
       R"j("drivers": [{"name": "ftdi_sio", "register": "0x20001 (1.500)", "rate": 8000000.00, "error": 0.00, "within": true, "fault": null}, )j"
       R"j({"name": "ftdi_sio-4.19", "register": "0x20001 (1.500)", "rate": 8000000.00, "error": 0.00, "within": true, "fault": null}]})j"},
      // AN205 Table 1: 80000 falls in 77609..117028, which runs 115200;
      // 76800 is the nearer rate
      {"cp2102", "24000000", "80000",
       R"j("mode": "AN205", "best": {"register": "64112..77608", "rate": 76800.00, "error": -4.00, "within": false}, )j"
       R"j("driver": {"name": "cp210x", "register": "77609..117028", "rate": 115200.00, "error": 44.00, "within": false, "fault": null}})j"},
      // CP2104 data sheet: 48 MHz / (2 * 1 * 208)
      {"cp2104", "48000000", "115200",
       R"j("mode": "Prescale=1", "best": {"register": "208", "rate": 115384.62, "error": 0.16, "within": true}, )j"
       R"j("driver": {"name": "cp210x", "register": "208", "rate": 115384.62, "error": 0.16, "within": true, "fault": null}})j"},
      // ch341: 921600 at fact 1, div 13; before Linux 5.5 div 7 at fact 0
      {"ch340", "48000000", "921600",
       R"j("mode": "ps/fact", "best": {"register": "0xF307 (ps 3 fact 1 div 13)", "rate": 923076.92, "error": 0.16, "within": true}, )j"
       R"j("drivers": [{"name": "ch341", "register": "0xF307 (ps 3 fact 1 div 13)", "rate": 923076.92, "error": 0.16, "within": true, "fault": null}, )j"
       R"j({"name": "ch341<5.5", "register": "0xF903 (ps 3 fact 0 div 7)", "rate": 857142.86, "error": -6.99, "within": false, "fault": null}]})j"},
      // ftdi_sio at 150 baud: n 20000 runs into the fraction's code
      {"ftdi-r", "48000000", "150",
       R"j("mode": "16x", "best": {"register": "0x1FFFF (16383.875)", "rate": 183.11, "error": 22.07, "within": false}, )j"
       R"j("drivers": [{"name": "ftdi_sio", "register": "0x04E20 (3616.500)", "rate": 829.53, "error": 453.02, "within": false, "fault": "0x04E20"}, )j"
       R"j({"name": "ftdi_sio-4.19", "register": "0x04E20 (3616.500)", "rate": 829.53, "error": 453.02, "within": false, "fault": "0x04E20"}]})j"},
  };
  for (const auto& c : cases) {
    ExpectDetailRecord({"--generator", c.generator, "--rates", c.baud, "--detail", "--json"},
                       std::string(R"j({"generator": ")j") + c.generator + R"j(", "fosc": )j" +
                           c.fosc + ",",
                       c.baud, c.record);
  }
}

// A generator with its own clock takes no frequency and no crystals: either
// is a usage error that names the clock. Its table and help need none.
TEST(CliGeneratorTest, OwnClockTakesNoFrequencyNorCrystals) {
  const struct {
    std::vector<std::string> args;
    const char* first_line;
  } refused[] = {
      {{"--generator", "ftdi-r", "16"}, "--generator ftdi-r runs from its own clock of 48 MHz and takes no frequency, not '16'"},
      {{"--generator", "ftdi-h", "--rates", "9600", "--", "-1"}, "--generator ftdi-h runs from its own clock of 120 MHz and takes no frequency, not '-1'"},
      {{"--generator=cp2102", "--detail", "0"}, "--generator cp2102 runs from its own clock of 24 MHz and takes no frequency, not '0'"},
      {{"--generator", "ch340", "--crystals"}, "--crystals chooses a clock, but --generator ch340 runs from its own clock of 48 MHz"},
      {{"--crystals", "16", "--generator", "cp2104"}, "--crystals chooses a clock, but --generator cp2104 runs from its own clock of 48 MHz"},
  };
  for (const auto& c : refused) {
    const TOutcome run = RunArgs(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.first_line;
    EXPECT_EQ(run.out, "") << c.first_line;
    EXPECT_EQ(run.message, std::string("veltrano-table: ") + c.first_line);
  }
  // A family that takes a clock still needs one.
  EXPECT_EQ(RunWords("--generator avr").message, "veltrano-table: no frequency given");

  const TOutcome table = RunWords("--generator ftdi-h --rates 9600 --");
  EXPECT_EQ(table.exit_code, 0) << table.message;
  EXPECT_EQ(table.out,
            "      10x                                  16x\n"
            "baud  divisor                rate  error%  divisor               rate  error%\n"
            "9600  0x204E2 (1250.000)  9600.00  0.00    0x04138 (312.500)  9600.00  0.00\n");
  const TOutcome json = RunWords("--generator cp2102 --rates 115200 --json");
  EXPECT_EQ(json.out,
            R"j({"generator": "cp2102", "fosc": 24000000, "columns": ["baud", "AN205_requested", )j"
            R"j("AN205_rate", "AN205_error%"], "rows": [["115200", "77609..117028", "115200.00", "0.00"]]})j"
            "\n");
  const TOutcome help = RunWords("--generator ch340 --help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("\nIt runs from its own clock of 48 MHz: give no frequency, and no "
                          "--crystals.\n"),
            std::string::npos)
      << help.out;
  EXPECT_EQ(RunWords("--generator avr --help").out.find("own clock"), std::string::npos);
}

// --generator custom: the one formula with the user's parameters.
TEST(CliGeneratorTest, CustomGenerator) {
  const struct {
    const char* args;
    const char* line;
  } cases[] = {
      // STM32F1 at 72 MHz as a custom generator: USARTDIV 39 + 1/16
      {"--generator custom --fraction-bits 4 --range 1..4095 --rates 115200 --detail 72",
       "115200  custom  39+1/16       115200.00         0.00  yes     4500000.00"},
      // ESP32-S3: a pre-divider; 40 MHz / 115200 = 347.22, nearest 347+4/16
      {"--generator custom --pre-divider 2 --oversampling 1 --fraction-bits 4 --range 1..4095 "
       "--rates=115200 --detail 80",
       "115200  custom  347+4/16      115190.78        -0.01  yes     40000000.00"},
      // an 8051 6-clock core: S = 192 at SMOD=0; at the range's top, far off
      {"--generator custom --oversampling 192 --range 1..256 --rates 300 --detail 11.0592",
       " 300  custom  192              300.00         0.00  yes     57600.00"},
      {"--generator custom --range 1..10 --rates 300 --detail 16",
       " 300  custom  10            100000.00     33233.33  no      1000000.00"},
  };
  for (const auto& c : cases) {
    const TOutcome run = RunWords(c.args);
    EXPECT_EQ(run.exit_code, 0) << c.args << "\n" << run.message;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[1], c.line) << c.args;
  }
}

// TI's tables for the MSP430 families through --detail --json: each row's
// setting as TI-rule gives it (or, where the table steps from the guide's
// rule, as the best), with its four per-bit errors as printed (all digits
// written). SLAU367 Table 30-5's 4 MHz 19200 (UCBRSx 0x84) is neither and is
// checked in calc alone; its 1 MHz 38400 prints 0 for RX neg, a misprint.
TEST(CliGeneratorTest, Msp430TablesThroughDetailJson) {
  const struct {
    const char* generator;
    const char* mhz;
    const char* baud;
    const char* mode;
    const char* object;  // "driver" (TI-rule) or "best"
    const char* setting;
    const char* errors;
  } rows[] = {
      // SLAU367 Table 30-5
      {"msp430-eusci", "0.032768", "1200", "UCOS16=1", "driver", "UCBRx=1 UCBRFx=11 UCBRSx=0x25", "-2.29, 2.25, -2.56, 5.35"},
      {"msp430-eusci", "0.032768", "2400", "UCOS16=0", "driver", "UCBRx=13 UCBRSx=0xB6", "-3.12, 3.91, -5.52, 8.84"},
      {"msp430-eusci", "0.032768", "4800", "UCOS16=0", "driver", "UCBRx=6 UCBRSx=0xEE", "-7.62, 8.98, -21.00, 10.25"},
      {"msp430-eusci", "0.032768", "9600", "UCOS16=0", "driver", "UCBRx=3 UCBRSx=0x92", "-17.19, 16.02, -23.24, 37.30"},
      {"msp430-eusci", "1", "9600", "UCOS16=1", "driver", "UCBRx=6 UCBRFx=8 UCBRSx=0x20", "-0.48, 0.64, -1.04, 1.04"},
      {"msp430-eusci", "1", "19200", "UCOS16=1", "driver", "UCBRx=3 UCBRFx=4 UCBRSx=0x02", "-0.80, 0.96, -1.84, 1.84"},
      {"msp430-eusci", "1", "38400", "UCOS16=1", "driver", "UCBRx=1 UCBRFx=10 UCBRSx=0x00", "0.00, 1.76, -1.84, 3.44"},
      {"msp430-eusci", "1", "57600", "UCOS16=0", "driver", "UCBRx=17 UCBRSx=0x4A", "-2.72, 2.56, -3.76, 7.28"},
      {"msp430-eusci", "1", "115200", "UCOS16=0", "driver", "UCBRx=8 UCBRSx=0xD6", "-7.36, 5.60, -17.04, 6.96"},
      {"msp430-eusci", "1.048576", "9600", "UCOS16=1", "driver", "UCBRx=6 UCBRFx=13 UCBRSx=0x22", "-0.46, 0.42, -0.48, 1.23"},
      {"msp430-eusci", "1.048576", "19200", "UCOS16=1", "driver", "UCBRx=3 UCBRFx=6 UCBRSx=0xAD", "-0.88, 0.83, -2.36, 1.18"},
      {"msp430-eusci", "1.048576", "38400", "UCOS16=1", "driver", "UCBRx=1 UCBRFx=11 UCBRSx=0x25", "-2.29, 2.25, -2.56, 5.35"},
      {"msp430-eusci", "1.048576", "57600", "UCOS16=0", "driver", "UCBRx=18 UCBRSx=0x11", "-2.00, 3.37, -5.31, 5.55"},
      {"msp430-eusci", "1.048576", "115200", "UCOS16=0", "driver", "UCBRx=9 UCBRSx=0x08", "-5.37, 4.49, -5.93, 14.92"},
      {"msp430-eusci", "4", "9600", "UCOS16=1", "driver", "UCBRx=26 UCBRFx=0 UCBRSx=0xB6", "-0.08, 0.16, -0.28, 0.20"},
      {"msp430-eusci", "4", "38400", "UCOS16=1", "driver", "UCBRx=6 UCBRFx=8 UCBRSx=0x20", "-0.48, 0.64, -1.04, 1.04"},
      {"msp430-eusci", "4", "57600", "UCOS16=1", "driver", "UCBRx=4 UCBRFx=5 UCBRSx=0x55", "-0.80, 0.64, -1.12, 1.76"},
      // SLAU144 Table 15-4 (UCOS16 = 0)
      {"msp430-usci", "0.032768", "1200", "UCOS16=0", "driver", "UCBRx=27 UCBRSx=2", "-2.8, 1.4, -5.9, 2.0"},
      {"msp430-usci", "0.032768", "2400", "UCOS16=0", "best", "UCBRx=13 UCBRSx=6", "-4.8, 6.0, -9.7, 8.3"},
      {"msp430-usci", "0.032768", "4800", "UCOS16=0", "driver", "UCBRx=6 UCBRSx=7", "-12.1, 5.7, -13.4, 19.0"},
      {"msp430-usci", "0.032768", "9600", "UCOS16=0", "driver", "UCBRx=3 UCBRSx=3", "-21.1, 15.2, -44.3, 21.3"},
      {"msp430-usci", "1.048576", "9600", "UCOS16=0", "driver", "UCBRx=109 UCBRSx=2", "-0.2, 0.7, -1.0, 0.8"},
      {"msp430-usci", "1.048576", "19200", "UCOS16=0", "driver", "UCBRx=54 UCBRSx=5", "-1.1, 1.0, -1.5, 2.5"},
      {"msp430-usci", "1.048576", "38400", "UCOS16=0", "driver", "UCBRx=27 UCBRSx=2", "-2.8, 1.4, -5.9, 2.0"},
      {"msp430-usci", "1.048576", "56000", "UCOS16=0", "driver", "UCBRx=18 UCBRSx=6", "-3.9, 1.1, -4.6, 5.7"},
      {"msp430-usci", "1.048576", "115200", "UCOS16=0", "driver", "UCBRx=9 UCBRSx=1", "-1.1, 10.7, -11.5, 11.3"},
      {"msp430-usci", "1.048576", "128000", "UCOS16=0", "best", "UCBRx=8 UCBRSx=1", "-8.9, 7.5, -13.8, 14.8"},
      {"msp430-usci", "1.048576", "256000", "UCOS16=0", "driver", "UCBRx=4 UCBRSx=1", "-2.3, 25.4, -13.4, 38.8"},
      {"msp430-usci", "1", "9600", "UCOS16=0", "driver", "UCBRx=104 UCBRSx=1", "-0.5, 0.6, -0.9, 1.2"},
      {"msp430-usci", "1", "19200", "UCOS16=0", "best", "UCBRx=52 UCBRSx=0", "-1.8, 0.0, -2.6, 0.9"},
      {"msp430-usci", "1", "38400", "UCOS16=0", "driver", "UCBRx=26 UCBRSx=0", "-1.8, 0.0, -3.6, 1.8"},
      {"msp430-usci", "1", "56000", "UCOS16=0", "driver", "UCBRx=17 UCBRSx=7", "-4.8, 0.8, -8.0, 3.2"},
      {"msp430-usci", "1", "115200", "UCOS16=0", "best", "UCBRx=8 UCBRSx=6", "-7.8, 6.4, -9.7, 16.1"},
      {"msp430-usci", "1", "128000", "UCOS16=0", "driver", "UCBRx=7 UCBRSx=7", "-10.4, 6.4, -18.0, 11.6"},
      {"msp430-usci", "1", "256000", "UCOS16=0", "driver", "UCBRx=3 UCBRSx=7", "-29.6, 0.0, -43.6, 5.2"},
      {"msp430-usci", "4", "9600", "UCOS16=0", "best", "UCBRx=416 UCBRSx=6", "-0.2, 0.2, -0.2, 0.4"},
      {"msp430-usci", "4", "19200", "UCOS16=0", "driver", "UCBRx=208 UCBRSx=3", "-0.2, 0.5, -0.3, 0.8"},
      {"msp430-usci", "4", "38400", "UCOS16=0", "driver", "UCBRx=104 UCBRSx=1", "-0.5, 0.6, -0.9, 1.2"},
      {"msp430-usci", "4", "56000", "UCOS16=0", "best", "UCBRx=71 UCBRSx=4", "-0.6, 1.0, -1.7, 1.3"},
      {"msp430-usci", "4", "115200", "UCOS16=0", "driver", "UCBRx=34 UCBRSx=6", "-2.1, 0.6, -2.5, 3.1"},
      {"msp430-usci", "4", "128000", "UCOS16=0", "driver", "UCBRx=31 UCBRSx=2", "-0.8, 1.6, -3.6, 2.0"},
      {"msp430-usci", "4", "256000", "UCOS16=0", "driver", "UCBRx=15 UCBRSx=5", "-4.0, 3.2, -8.4, 5.2"},
  };
  for (const auto& r : rows) {
    const TOutcome run =
        RunArgs({"--generator", r.generator, "--rates", r.baud, "--detail", "--json", r.mhz});
    ASSERT_EQ(run.exit_code, 0) << r.generator << " " << r.mhz << " " << r.baud;
    EXPECT_TRUE(IsJsonLine(run.out));
    const size_t record = run.out.find(std::string(R"({"baud": )") + r.baud + R"(, "mode": ")" +
                                       r.mode + "\"");
    ASSERT_NE(record, std::string::npos) << run.out;
    const std::string opening = std::string(r.object) == "best"
                                    ? std::string(R"("best": {"register": ")")
                                    : std::string(R"("driver": {"name": "TI-rule", "register": ")");
    const size_t object = run.out.find(opening + r.setting + "\"", record);
    const size_t end = run.out.find('}', object);
    ASSERT_NE(object, std::string::npos) << r.mhz << " " << r.baud << ": " << r.setting << "\n"
                                         << run.out;
    std::string errors = r.errors;
    std::string expected;
    const char* keys[] = {"tx_neg", "tx_pos", "rx_neg", "rx_pos"};
    for (size_t k = 0, at = 0; k < 4; ++k) {
      const size_t comma = std::min(errors.find(", ", at), errors.size());
      expected += std::string(k == 0 ? "" : ", ") + "\"" + keys[k] + "\": " +
                  errors.substr(at, comma - at);
      at = comma + 2;
    }
    EXPECT_EQ(run.out.find(expected + "}", object), end - expected.size())
        << r.mhz << " " << r.baud << ": " << expected << "\n"
        << run.out;
  }
}

// The per-bit error columns are the MSP430 families' alone: after the best
// setting's within and after TI-rule's error and fault, in text and CSV.
TEST(CliGeneratorTest, BitErrorColumnsOnlyWhereAFamilyHasThem) {
  const TOutcome text = RunWords("--generator msp430-usci --rates 9600 --detail 1");
  ASSERT_EQ(text.exit_code, 0);
  // clang-format off
  EXPECT_EQ(Lines(text.out).at(1),
            "9600  UCOS16=0  UCBRx=104 UCBRSx=1               9603.84         0.04  yes             -0.5           0.6          -0.9           1.2  333333.33  UCBRx=104 UCBRSx=1                     9603.84            0.04             no             -0.5              0.6             -0.9              1.2");
  const TOutcome csv = RunWords("--generator msp430-eusci --rates 9600 --detail --csv 0.032768");
  EXPECT_EQ(Lines(csv.out).at(0),
            "baud,mode,best_UCAxBRW/UCAxMCTLW,best_rate,best_error%,within,best_tx_neg%,best_tx_pos%,best_rx_neg%,best_rx_pos%,max_rate,"
            "TI-rule_UCAxBRW/UCAxMCTLW,TI-rule_rate,TI-rule_error%,TI-rule_fault,TI-rule_tx_neg%,TI-rule_tx_pos%,TI-rule_rx_neg%,TI-rule_rx_pos%\r");
  // clang-format on
  // No setting, no errors: where the TI rule gives none (1000000 at
  // 32768 Hz), its columns show "-".
  const TOutcome none = RunWords("--generator msp430-eusci --rates 1000000 --detail --csv 0.032768");
  EXPECT_TRUE(Lines(none.out).at(1).ends_with(",10922.67,-,-,-,-,-,-,-,-\r")) << none.out;
  for (const char* other : {"stm32", "lpc", "samd-arith"}) {
    const TOutcome run = RunArgs({"--generator", other, "--rates", "9600", "--detail", "--json", "8"});
    EXPECT_EQ(run.out.find("tx_neg"), std::string::npos) << other;
  }
}

TEST(CliGeneratorTest, BadGeneratorOptionsExitWith2) {
  const struct {
    const char* args;
    const char* first_line;
  } cases[] = {
      {"--generator avr8 16", "--generator takes one of avr, avr-dx, pic, stm32, pl011, esp32, 16550, 8051, kinetis, sam3x, samd, nxp-lpuart, stm8, stm32-lpuart, lpc, samd-arith, rx-sci, nrf52, esp32-s3, msp430-eusci, msp430-usci, ftdi-r, ftdi-h, cp2102, cp2104, ch340, stm32f1, sam3x-uart, stm32-presc, esp8266, mini-uart, custom or a chip's name (--help lists them), not 'avr8'; did you mean avr?"},
      {"--generator AVR_DX 16", "--generator takes one of avr, avr-dx, pic, stm32, pl011, esp32, 16550, 8051, kinetis, sam3x, samd, nxp-lpuart, stm8, stm32-lpuart, lpc, samd-arith, rx-sci, nrf52, esp32-s3, msp430-eusci, msp430-usci, ftdi-r, ftdi-h, cp2102, cp2104, ch340, stm32f1, sam3x-uart, stm32-presc, esp8266, mini-uart, custom or a chip's name (--help lists them), not 'AVR_DX'; did you mean avr-dx?"},
      {"--generator msp430 16", "--generator takes one of avr, avr-dx, pic, stm32, pl011, esp32, 16550, 8051, kinetis, sam3x, samd, nxp-lpuart, stm8, stm32-lpuart, lpc, samd-arith, rx-sci, nrf52, esp32-s3, msp430-eusci, msp430-usci, ftdi-r, ftdi-h, cp2102, cp2104, ch340, stm32f1, sam3x-uart, stm32-presc, esp8266, mini-uart, custom or a chip's name (--help lists them), not 'msp430'; did you mean msp430-eusci, msp430-usci or msp430g2553?"},
      {"--generator stm32 --pre 16 8", "--pre and --bits choose the divisor table's columns, not a generator's"},
      {"--bits 8 --generator pic 8", "--pre and --bits choose the divisor table's columns, not a generator's"},
      {"--generator stm32 --oversampling 8 8", "--oversampling, --fraction-bits, --pre-divider and --range belong to --generator custom"},
      {"--range 1..2 8", "--oversampling, --fraction-bits, --pre-divider and --range belong to --generator custom"},
      {"--generator nrf52 16", "--generator nrf52 runs from its own clock of 16 MHz and takes no frequency, not '16'"},
      {"--generator nrf52 --crystals 16", "--crystals chooses a clock, but --generator nrf52 runs from its own clock of 16 MHz"},
      {"--generator nrf52 --crystals", "--crystals chooses a clock, but --generator nrf52 runs from its own clock of 16 MHz"},
      {"--generator custom --fraction-bits 7 8", "--fraction-bits takes a whole number from 0 to 6, not '7'"},
      {"--generator custom --oversampling 0 8", "--oversampling takes a whole number from 1 to 65535, not '0'"},
      {"--generator custom --pre-divider 65536 8", "--pre-divider takes a whole number from 1 to 65535, not '65536'"},
      {"--generator custom --range 2..1 8", "--range takes MIN..MAX, whole numbers with 1 <= MIN <= MAX <= 4294967295, not '2..1'"},
      {"--generator custom --range 0..9 8", "--range takes MIN..MAX, whole numbers with 1 <= MIN <= MAX <= 4294967295, not '0..9'"},
      {"--generator custom --range 5 8", "--range takes MIN..MAX, whole numbers with 1 <= MIN <= MAX <= 4294967295, not '5'"},
  };
  for (const auto& c : cases) {
    const TOutcome run = RunWords(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.args;
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_EQ(run.message, std::string("veltrano-table: ") + c.first_line);
  }
  // Beyond what the exact arithmetic covers: the reason is the calculation's.
  for (const char* args : {"--generator custom --oversampling 65535 --pre-divider 3 8",
                           "--generator custom --fraction-bits 6 --range 1..2000000 8"}) {
    const TOutcome run = RunWords(args);
    EXPECT_EQ(run.exit_code, 2) << args;
    EXPECT_TRUE(run.message.starts_with("veltrano-table: --generator custom: ")) << run.message;
  }
}

}  // namespace

namespace {

// The text with each line break and the two blanks that indent the next line
// read as one blank.
std::string Unwrapped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\n  ") == 0) {
      out += ' ';
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// --generator NAME --help describes each generator from its row: the title,
// every mode, the register, and the whole manual it was checked against
// (wrapped into lines); before --generator, --help is the usage.
TEST(CliGeneratorTest, HelpDescribesEachGenerator) {
  for (const veltrano::TGeneratorName& name : veltrano::GeneratorNames()) {
    const TOutcome run = RunArgs({"--generator", std::string(name.name), "--help"});
    EXPECT_EQ(run.exit_code, 0) << name.name;
    const std::optional<veltrano::TGeneratorFamily> family =
        veltrano::NamedGenerator(name.name, {});
    ASSERT_TRUE(family.has_value());
    // A chip of the generator's own name (esp32, cp2102) comes first.
    const std::string heading =
        "Generator " + std::string(name.name) + ": " + std::string(family->title) + "\n";
    if (veltrano::FindChip(name.name) != nullptr) {
      EXPECT_TRUE(run.out.starts_with("Chip " + std::string(name.name) + ": ")) << run.out;
      EXPECT_NE(run.out.find("\n\n" + heading), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out.rfind(heading, 0), 0u) << run.out;
    }
    EXPECT_NE(run.out.find("Register " + std::string(family->register_name) + "."),
              std::string::npos)
        << run.out;
    for (const veltrano::TGeneratorMode& mode : family->modes) {
      EXPECT_NE(run.out.find("\n  " + std::string(mode.label) + " "), std::string::npos)
          << name.name << " " << mode.label;
    }
    if (family->manual.empty()) {
      EXPECT_EQ(run.out.find("Checked against"), std::string::npos) << run.out;
    } else {
      EXPECT_NE(Unwrapped(run.out).find(std::string(family->manual)), std::string::npos)
          << run.out;
    }
  }
  EXPECT_EQ(RunWords("--help --generator avr").out, RunWords("--help").out);
}

}  // namespace

// Names as people type them: a generator's, an end's, a mode's, a driver's,
// a receiver's and a frame's in any letter case give what the names as
// listed give.
TEST(CliGeneratorTest, NamesInAnyLetterCase) {
  const struct {
    const char* typed;
    const char* listed;
  } cases[] = {
      {"--generator STM32 --rates 115200 72", "--generator stm32 --rates 115200 72"},
      {"--generator Custom --pre-divider 1 --oversampling 16 --rates 9600 16",
       "--generator custom --pre-divider 1 --oversampling 16 --rates 9600 16"},
      {"--generator AVR --help", "--generator avr --help"},
      {"--end AVR,mode=u2x=1,clock=16,receiver=AVR-U2X1 --end avr,clock=16,setting=ARDUINO-USBSERIAL "
       "--frame 8e1 --rates 115200",
       "--end avr,mode=U2X=1,clock=16,receiver=avr-u2x1 --end avr,clock=16,setting=Arduino-usbserial "
       "--frame 8E1 --rates 115200"},
      {"--end avr,clock=16,setting=BEST --end avr,clock=16 --rates 57600",
       "--end avr,clock=16,setting=best --end avr,clock=16 --rates 57600"},
  };
  for (const auto& c : cases) {
    const TOutcome typed = RunWords(c.typed);
    const TOutcome listed = RunWords(c.listed);
    EXPECT_EQ(listed.exit_code, 0) << c.listed << " " << listed.message;
    EXPECT_EQ(typed.exit_code, listed.exit_code) << c.typed;
    EXPECT_EQ(typed.out, listed.out) << c.typed;
  }
}

// A chip stands for its UART's generator: the modes it really has, its
// clocks by name (the first by default), and what --help says of it.
TEST(CliGeneratorTest, ChipsAsGenerators) {
  // The STM32F103 has no OVER8: one mode; APB2's 72 MHz unless told.
  const TOutcome f103 = RunWords("--generator stm32f103 --rates 115200 --detail");
  ASSERT_EQ(f103.exit_code, 0) << f103.message;
  EXPECT_EQ(Lines(f103.out).size(), 2u) << f103.out;
  EXPECT_TRUE(Lines(f103.out).at(1).starts_with("115200  16x   0x271     115200.00")) << f103.out;
  // At 36 MHz the F1 HAL writes RM0008's own 0x138 where 0x139 is nearer.
  const TOutcome apb1 = RunWords("--generator STM32F103 --clock APB1 --rates 115200 --detail");
  EXPECT_TRUE(Lines(apb1.out).at(1).starts_with("115200  16x   0x139     115015.97")) << apb1.out;
  EXPECT_NE(apb1.out.find("0x138         115384.62"), std::string::npos) << apb1.out;
  // With USART_PRESC the G0 reaches 300 baud from 64 MHz (DIV4).
  const TOutcome g0 = RunWords("--generator stm32g071 --rates 300 --crystals 64");
  EXPECT_NE(g0.out.find("OVER8=0 DIV4:0xD055 0.00"), std::string::npos) << g0.out;
  // A chip of a family's own name lends its clocks: the ESP32's APB.
  const TOutcome esp32 = RunWords("--generator esp32 --rates 115200");
  EXPECT_NE(esp32.out.find("115200  694+7/16  115201.15"), std::string::npos) << esp32.out;
  const TOutcome help = RunWords("--generator stm32f103 --help");
  EXPECT_TRUE(help.out.starts_with("Chip stm32f103: STM32F103x8/xB")) << help.out;
  EXPECT_NE(help.out.find("  hsi       8 MHz, +/-25000 ppm\n"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("\nGenerator stm32f1: "), std::string::npos) << help.out;
  const TOutcome usage = RunWords("--help");
  EXPECT_NE(usage.out.find("\nChips (--generator CHIP [--clock NAME], --end CHIP[,clock=NAME]):\n"
                           "  atmega328p "),
            std::string::npos);
  EXPECT_NE(usage.out.find(" due "), std::string::npos);

  const struct {
    const char* words;
    const char* message;
  } refused[] = {
      {"--generator stm32f103 --clock apb3 --rates 9600",
       "--clock: stm32f103 runs its UART from apb2 (72 MHz), apb1 (36 MHz) or hsi (8 MHz), not "
       "'apb3'"},
      {"--generator stm32 --clock apb2 --rates 9600 72",
       "--clock names a clock of the chip that --generator names"},
      {"--generator stm32f103 --clock apb2 --rates 9600 72",
       "--clock gives the clock and takes no frequency, not '72'"},
      {"--generator atmega2560 --rates 9600", "no frequency given"},
  };
  for (const auto& r : refused) {
    const TOutcome run = RunWords(r.words);
    EXPECT_EQ(run.exit_code, 2) << r.words;
    EXPECT_EQ(run.message, std::string("veltrano-table: ") + r.message) << r.words;
  }
}

// --code c refuses what it cannot print, naming why.
TEST(CliGeneratorTest, CodeRefusesWhatItCannotPrint) {
  const struct {
    const char* words;
    const char* message;
  } refused[] = {
      {"--generator avr --code cpp 16", "--code takes c or c-registers, not 'cpp'"},
      {"--generator custom --code c-registers 16",
       "--code: custom names no vendor's registers to write"},
      {"--generator avr --code c --json 16", "--code prints C; it takes no --json or --csv"},
      {"--generator cp2102 --code c",
       "--code: cp2102 is set by its host's driver; a firmware writes none of its registers"},
      {"--generator custom --code c 16", "--code: custom names no vendor's registers to write"},
      {"--generator avr --detail --code c 16",
       "--code prints a generator's settings as code: not with --detail, --crystals, --end or "
       "the divisor table"},
      {"--generator stm32f103 --clock hsi --crystals 8",
       "--clock names a clock of the chip --generator names: not with --crystals or --end"},
  };
  for (const auto& r : refused) {
    const TOutcome run = RunWords(r.words);
    EXPECT_EQ(run.exit_code, 2) << r.words;
    EXPECT_EQ(run.message, std::string("veltrano-table: ") + r.message) << r.words;
  }
}
