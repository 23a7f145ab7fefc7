// The divisor table: a first layout, then a sequence of "Go" with random
// prescaler boxes, divisor widths, separators and frequency texts, on a table
// that records every write.
//
// Input, read from the front (missing bytes read as zero):
//   one byte: the boxes of the first layout (bits 0..3: 64, 16, 8, 4); with
//     bit 4 set the rest is a command line of veltrano-table instead (below);
//   then per "Go", up to 48 of them:
//     byte A: bits 0..3 the boxes, bit 4 the comma as separator, bits 5..7 the
//             way the frequency is written;
//     byte B: the divisor width, 8 + B % 9 bits;
//     byte C: the kind of text, C % 8:
//       0..4  a whole Hz value within 32 bits (4 bytes, little endian; kinds
//             2 and 3 keep it below 2^26 Hz, kind 4 below 2^20 Hz);
//       5     a whole Hz value beyond 32 bits and below 2^62 (8 bytes), sign
//             from bit 7 of C;
//       6     d e X MHz, d 1..9 and X 13..4999 (3 bytes), sign from bit 7 of C;
//       7     any text (a length byte, L % 33, then L bytes).
//
// Whole Hz values are written as decimal MHz texts exactly, so fosc is known
// exactly in advance; the other texts take their Hz value or failure from
// FrequencyHz, which its own target checks.
//
// A command line: up to 24 arguments, each from a byte W and what follows:
//   W % 4 = 0, 1  an option, OptionWords()[next byte % count];
//             2   a value, ValueWords()[next byte % count];
//             3   any text (a length byte, L % 33, then L bytes).
// veltrano-table's run of it must end with status 0 and a text, 1 and the
// calculation's message, or 2 and a message that begins with the program's
// name, never with an exception or a crash; it writes nothing itself. A text
// asked for with --json is one JSON value and a line break, one asked for
// with --csv RFC 4180 records of as many fields as the heading.
//
// After each "Go": the writes, in order, are the layout (rows, "baud", column
// count, headings, baud column) and, when the frequency is accepted,
// the cell pairs of one prescaler after the other with texts worked out here
// (the one-decimal text exactly in integers); the returned fosc and layout
// follow the text and the boxes; a failed "Go" carries the expected message
// and writes no divisor or error cell, so every data cell keeps its text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "option_table.hpp"
#include "run.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/parts/parts.hpp"
#include "veltrano/table/divisor_table.hpp"
#include "veltrano/numbers/failure.hpp"
#include "veltrano/numbers/numtext.hpp"
#include "veltrano/table/table.hpp"
#include "veltrano/test/command_line.hpp"
#include "veltrano/test/formats.hpp"
#include "veltrano/test/input_reader.hpp"
#include "veltrano/test/reference.hpp"

namespace veltrano::fuzz {
namespace {

constexpr int32_t kBauds[13] = {300,   600,   1200,   2400,   4800,   9600,   19200,
                                38400, 57600, 115200, 250000, 500000, 1000000};

struct TPrescalerColumns {
  int32_t value;
  const char* bdiv;
  const char* error;
};
constexpr TPrescalerColumns kPrescalers[4] = {
    {64, "div64_bdiv", "div64_error%"},
    {16, "div16_bdiv", "div16_error%"},
    {8, "div8_bdiv", "div8_error%"},
    {4, "div4_bdiv", "div4_error%"},
};

// One write to the table.
struct TWrite {
  enum TKind { kRows, kCols, kCell } kind;
  int32_t col = 0;
  int32_t row = 0;
  int32_t value = 0;
  std::string text;
  bool operator==(const TWrite&) const = default;
};

std::string Describe(const TWrite& w) {
  switch (w.kind) {
    case TWrite::kRows:
      return "rows " + std::to_string(w.value);
    case TWrite::kCols:
      return "cols " + std::to_string(w.value);
    case TWrite::kCell:
      break;
  }
  return "cell (" + std::to_string(w.col) + "," + std::to_string(w.row) + ") '" + w.text + "'";
}

using TCells = std::map<std::pair<int32_t, int32_t>, std::string>;

// Records every write in order and keeps every cell's latest text.
class TRecordingTable : public TTable {
 public:
  void SetRowCount(int32_t rows) override {
    log.push_back({TWrite::kRows, 0, 0, rows, {}});
    this->rows = rows;
  }
  void SetColCount(int32_t cols) override {
    log.push_back({TWrite::kCols, 0, 0, cols, {}});
    this->cols = cols;
  }
  void SetCell(int32_t col, int32_t row, std::string_view text) override {
    log.push_back({TWrite::kCell, col, row, 0, std::string(text)});
    cells[{col, row}] = std::string(text);
  }
  std::vector<TWrite> log;
  TCells cells;
  int32_t rows = 0;
  int32_t cols = 0;
};

// The boxes of bits 0..3, as the library's set of prescaler values.
TPrescalerSet BoxesFrom(uint8_t bits) {
  TPrescalerSet set;
  for (int i = 0; i < 4; ++i) {
    if ((bits & (1 << i)) == 0) continue;
    const std::optional<size_t> index = PrescalerIndex(kPrescalers[i].value);
    if (!index) Fail("prescaler " + std::to_string(kPrescalers[i].value) + " unknown");
    set.Set(*index, true);
  }
  return set;
}

// The indexes into kPrescalers of the boxes of bits 0..3.
std::vector<int32_t> Selected(uint8_t bits) {
  std::vector<int32_t> selected;
  for (int i = 0; i < 4; ++i) {
    if ((bits & (1 << i)) != 0) selected.push_back(i);
  }
  return selected;
}

std::vector<TWrite> LayoutWrites(uint8_t boxes) {
  const std::vector<int32_t> selected = Selected(boxes);
  const auto n = static_cast<int32_t>(selected.size());
  std::vector<TWrite> writes = {
      {TWrite::kRows, 0, 0, 14, {}},
      {TWrite::kCell, 0, 0, 0, "baud"},
      {TWrite::kCols, 0, 0, 2 * n + 1, {}},
  };
  for (int32_t k = 0; k < n; ++k) {
    writes.push_back({TWrite::kCell, 2 * k + 1, 0, 0, kPrescalers[selected[k]].bdiv});
    writes.push_back({TWrite::kCell, 2 * k + 2, 0, 0, kPrescalers[selected[k]].error});
  }
  for (int32_t r = 1; r <= 13; ++r)
    writes.push_back({TWrite::kCell, 0, r, 0, std::to_string(kBauds[r - 1])});
  return writes;
}

// The bdiv and error texts of one cell pair.
std::pair<std::string, std::string> PairTexts(int32_t fosc, int32_t pre, int32_t baud,
                                              int32_t divmask, char separator) {
  const int64_t n = static_cast<int64_t>(fosc) / (static_cast<int64_t>(pre) * baud) - 1;
  const std::string number = std::to_string(n);
  std::string bdiv = n >= 0 && n <= divmask ? number : "*" + number + "*";
  if (n < 0) return {bdiv, "*"};
  const int64_t actual = fosc / (pre * (n + 1));
  // Three extended steps, then the 32-bit float that everything after uses.
  volatile long double step = static_cast<long double>(actual) / static_cast<long double>(baud);
  step = step - 1.0L;
  step = step * 100.0L;
  const float error = static_cast<float>(step);
  // The float lies within its own rounding of the exact deviation.
  const long double exact = static_cast<long double>(actual - baud) * 100.0L / baud;
  if (std::fabs(error - exact) > std::fabs(exact) * 0x1p-23L + 1e-15L) {
    Fail("the deviation " + std::to_string(error) + " is not near " + std::to_string(exact));
  }
  const std::string text = OneDecimalText(error, separator);
  return {bdiv, std::fabs(error) >= 2.0f ? "*" + text + "*" : text};
}

// What a "Go" is to give for a frequency text.
struct TExpected {
  std::optional<int32_t> fosc;
  std::string failure;
};

TExpected FromHz(int64_t hz) {
  if (hz < INT32_MIN || hz > INT32_MAX) return {std::nullopt, kRangeCheckError};
  return {static_cast<int32_t>(hz), {}};
}

// The decimal MHz text of a whole Hz value, in one of eight ways of writing it.
std::string HzText(int64_t hz, uint8_t way, char separator) {
  const uint64_t magnitude = hz < 0 ? 0 - static_cast<uint64_t>(hz) : static_cast<uint64_t>(hz);
  const std::string whole = std::to_string(magnitude / 1000000);
  std::string fraction = std::to_string(magnitude % 1000000);
  fraction.insert(0, 6 - fraction.size(), '0');
  std::string body;
  switch (way & 3) {
    case 0:  // "8.000000"
      body = whole + separator + fraction;
      break;
    case 1:  // "8." or "1.8432": trailing zeros dropped
      body = whole + separator + fraction.substr(0, fraction.find_last_not_of('0') + 1);
      break;
    case 2:  // "8000000e-6"
      body = std::to_string(magnitude) + ((way & 4) != 0 ? "E-06" : "e-6");
      break;
    default: {  // "0.0000008000000e7": the digits behind six zeros, shifted back
      const std::string digits = std::to_string(magnitude);
      body = "0" + std::string(1, separator) + std::string(6, '0') + digits +
             ((way & 4) != 0 ? "e+" : "e") + std::to_string(digits.size());
      break;
    }
  }
  const std::string sign = hz < 0 ? "-" : (way & 4) != 0 ? "+" : "";
  const std::string blanks = (way & 4) != 0 ? "  " : "";
  return blanks + sign + body + blanks;
}

void CheckGo(TRecordingTable& grid, uint8_t boxes, int32_t bits, char separator,
             const std::string& text, const TExpected& expected) {
  auto check = [&](bool ok, const std::string& what) {
    if (ok) return;
    const std::vector<int32_t> selected = Selected(boxes);
    std::string boxes_text;
    for (const int32_t i : selected) boxes_text += std::to_string(kPrescalers[i].value) + " ";
    Fail(what + "\n  text: '" + Printable(text) + "'\n  boxes: " + boxes_text +
         "\n  bits: " + std::to_string(bits) + "\n  separator: '" + separator + "'");
  };

  const std::optional<TDivisorMask> mask = TDivisorMask::ForBits(bits);
  check(mask && mask->Value() == (1 << bits) - 1,
        "TDivisorMask::ForBits(" + std::to_string(bits) + ")");
  const TDivisorMask divmask = *mask;
  // Only a failed "Go" is held to the cells as they were.
  const TCells cells_before = expected.fosc ? TCells() : grid.cells;
  grid.log.clear();

  std::string failure;
  bool failed_as_expected = expected.failure.empty();
  std::optional<TComputed> computed;
  try {
    computed = Compute(grid, BoxesFrom(boxes), kBaudRates, text, divmask, {separator});
  } catch (const TFailure& f) {
    failure = f.Message();
    failed_as_expected = !expected.failure.empty() && IsMessage(f, expected.failure);
  }
  check(failed_as_expected,
        "Go failed with '" + Printable(failure) + "', want '" + Printable(expected.failure) + "'");

  const std::vector<int32_t> selected = Selected(boxes);
  const auto n = static_cast<int32_t>(selected.size());
  std::vector<TWrite> want = LayoutWrites(boxes);
  if (expected.fosc) {
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t r = 1; r <= 13; ++r) {
        const auto [bdiv, error] = PairTexts(*expected.fosc, kPrescalers[selected[i - 1]].value,
                                             kBauds[r - 1], divmask.Value(), separator);
        want.push_back({TWrite::kCell, 2 * i - 1, r, 0, bdiv});
        want.push_back({TWrite::kCell, 2 * i, r, 0, error});
      }
    }
  }
  if (grid.log != want) {
    size_t i = 0;
    while (i < want.size() && i < grid.log.size() && grid.log[i] == want[i]) ++i;
    check(false, "write " + std::to_string(i) + " is " +
                     (i < grid.log.size() ? Describe(grid.log[i]) : "(none)") + ", want " +
                     (i < want.size() ? Describe(want[i]) : "(none)"));
  }

  if (computed) {
    check(computed->fosc == *expected.fosc, "fosc is " + std::to_string(computed->fosc) +
                                                ", want " + std::to_string(*expected.fosc));
    check(computed->layout.precount == n, "precount");
    for (int32_t k = 0; k < 4; ++k) {
      check(computed->layout.pretab[k] == (k < n ? kPrescalers[selected[k]].value : 0), "pretab");
    }
  }
  check(grid.rows == 14 && grid.cols == 2 * n + 1, "row or column count");
  if (!expected.fosc) {
    // Nothing but the layout's heading row and baud column was written.
    for (const auto& [at, cell] : grid.cells) {
      if (at.first == 0 || at.second == 0) continue;
      const auto old = cells_before.find(at);
      check(old != cells_before.end() && old->second == cell, "a failed Go changed data cell (" +
                                                                  std::to_string(at.first) + "," +
                                                                  std::to_string(at.second) + ")");
    }
  }
}

// The option words: every option of veltrano-table's table, its short form,
// and the joined form of each that takes a value (its value the next word);
// besides them an unknown option and a lone minus.
const std::vector<std::string>& OptionWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> list;
    for (const cli::TOptionEntry& option : cli::OptionTable()) {
      list.emplace_back(option.name);
      if (!option.alias.empty()) list.emplace_back(option.alias);
      if (option.takes != cli::TOptionTakes::kNone) list.push_back(std::string(option.name) + "=");
    }
    list.emplace_back("--frobnicate");
    list.emplace_back("-");
    return list;
  }();
  return words;
}

// Values good and bad for each option, every --generator name among them.
const std::vector<std::string>& ValueWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> list = {
        "16",        "8.0",          "1.8432",     "-1",          "0",           "3000",
        "57600,115200", "300",       "1",          "33554431",    "33554432",    "9600,,600",
        "2",         "0.5",          "100",        "100.000001",  "0,5",         ",",
        "1,8432;16", "16,8",         "64,16,8,4",  "none",        "12",          "17",
        "6",         "7",            "65535",      "131072",      "1..65535",    "0..1",
        "2..1",      "1..4294967295", "",
        // --end and --frame
        "avr,clock=16,receiver=avr-u2x0", "avr,mode=U2X=1,register=16", "stm32,clock=72",
        "stm32,mode=OVER8=1,clock=72,receiver=stm32-over8-onebit,tolerance=0.5%",
        "lpc,clock=12,mode=16x,register=DLM 0 DLL 4 DIVADDVAL 5 MULVAL 8,tolerance=50ppm",
        "samd-arith,clock=2147.483647", "avr,mode=U2X=2", "avr;clock=18,432", "avr,,",
        "8N1", "9E2", "5O1.5", "8N3",
        // drivers, chips, boards, measured rates, register lists and code
        "avr,setting=Arduino-usbserial", "avr,mode=U2X=1,register=16:8", "stm32f103,clock=hsi",
        "due:usb", "rate=43087.5", "rate=0", "uno,tolerance=1%", "c", "c-registers", "hsi", "apb2",
        "pi4:pl011", "pi3:PL011,clock=uart3", "esp32,setting=arduino-esp32",
    };
    for (const TGeneratorName& name : GeneratorNames()) list.emplace_back(name.name);
    for (const TChip& chip : Chips()) list.emplace_back(chip.name);
    for (const TBoard& board : Boards()) list.emplace_back(board.name);
    return list;
  }();
  return words;
}

void CheckCommandLine(TReader& in) {
  std::vector<std::string> args;
  for (int i = 0; i < 24 && !in.AtEnd(); ++i) {
    const uint8_t w = in.Byte();
    if (w % 4 <= 1) {
      args.push_back(OptionWords()[in.Byte() % OptionWords().size()]);
    } else if (w % 4 == 2) {
      args.push_back(ValueWords()[in.Byte() % ValueWords().size()]);
    } else {
      const int length = in.Byte() % 33;
      std::string text;
      for (int j = 0; j < length; ++j) text += static_cast<char>(in.Byte());
      args.push_back(text);
    }
    // A joined option takes the next word as its value.
    if (!args.back().empty() && args.back().back() == '=' && i + 1 < 24) {
      const std::string joined = args.back();
      args.pop_back();
      args.push_back(joined + ValueWords()[in.Byte() % ValueWords().size()]);
      ++i;
    }
  }
  auto check = [&](bool ok, const std::string& what) {
    if (ok) return;
    std::string line;
    for (const std::string& arg : args) line += " '" + Printable(arg) + "'";
    Fail(what + "\n  arguments:" + line);
  };
  const cli::TOutcome outcome = cli::RunTable(args);
  switch (outcome.exit_code) {
    case cli::kPrinted:
      check(!outcome.out.empty() && outcome.out.back() == '\n' && outcome.message.empty(),
            "printed, but no text or a message");
      break;
    case cli::kCalculationFailed:
      check(outcome.out.empty() && !outcome.message.empty(), "a failure without its message");
      break;
    case cli::kUsageError:
      check(outcome.out.empty() && outcome.message.starts_with("veltrano-table: ") &&
                outcome.message.size() > 16,
            "a usage error without its reason: '" + Printable(outcome.message) + "'");
      break;
    default:
      check(false, "exit status " + std::to_string(outcome.exit_code));
  }
  if (outcome.exit_code != cli::kPrinted) return;
  std::optional<std::string> problem;
  switch (test::PrintedFormat(args)) {
    case test::TPrinted::kJson:
      problem = test::JsonLineProblem(outcome.out);
      break;
    case test::TPrinted::kCsv:
      problem = test::CsvTableProblem(outcome.out);
      break;
    case test::TPrinted::kText:
      break;
  }
  check(!problem, "the output does not parse: " + problem.value_or("") + "\n  output: '" +
                      Printable(outcome.out) + "'");
}

}  // namespace
}  // namespace veltrano::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::fuzz;
  TReader in(data, size);
  TRecordingTable grid;
  const uint8_t head = in.Byte();
  if ((head & 0x10) != 0) {
    CheckCommandLine(in);
    return 0;
  }
  const uint8_t first = head & 15;
  SetupGrid(grid, BoxesFrom(first));
  if (grid.log != LayoutWrites(first)) Fail("the first layout's writes");

  for (int go = 0; go < 48 && !in.AtEnd(); ++go) {
    const uint8_t a = in.Byte();
    const int32_t bits = 8 + in.Byte() % 9;
    const uint8_t c = in.Byte();
    const uint8_t boxes = a & 15;
    const char separator = (a & 16) != 0 ? ',' : '.';
    const uint8_t way = a >> 5;
    const bool negative = (c & 0x80) != 0;
    std::string text;
    TExpected expected;
    switch (c % 8) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4: {
        auto hz = static_cast<int64_t>(static_cast<int32_t>(in.Little(4)));
        if (c % 8 == 2 || c % 8 == 3) hz %= int64_t{1} << 26;
        if (c % 8 == 4) hz %= int64_t{1} << 20;
        text = HzText(hz, way, separator);
        expected = FromHz(hz);
        break;
      }
      case 5: {
        const int64_t low = int64_t{1} << 31;
        const int64_t magnitude =
            low +
            static_cast<int64_t>(in.Little(8) % static_cast<uint64_t>((int64_t{1} << 62) - low));
        const int64_t hz = negative ? -magnitude : magnitude;
        text = HzText(hz, way, separator);
        expected = FromHz(hz);
        break;
      }
      case 6:
      case 7: {
        if (c % 8 == 6) {
          const int digit = 1 + in.Byte() % 9;
          const int exponent = 13 + static_cast<int>(in.Little(2) % 4987);
          text = (negative ? "-" : "") + std::to_string(digit) + "e" + std::to_string(exponent);
        } else {
          const int length = in.Byte() % 33;
          for (int i = 0; i < length; ++i) text += static_cast<char>(in.Byte());
        }
        try {
          expected = FromHz(FrequencyHz(text, {separator}));
        } catch (const TFailure& f) {
          expected = {std::nullopt, f.Message()};
        }
        break;
      }
    }
    CheckGo(grid, boxes, bits, separator, text, expected);
  }
  return 0;
}
