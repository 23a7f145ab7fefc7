// veltrano-table's command line: what the user asked for, read and checked.
// Every option value is checked here, before any calculation, so that a bad
// value is a usage error (exit status 2) that names it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "veltrano/baud_generators.hpp"
#include "veltrano/baud_setting.hpp"
#include "veltrano/divisor_table.hpp"
#include "veltrano/number_format.hpp"

namespace veltrano::cli {

// The largest rate the table's arithmetic takes: 64 * rate fits 32 bits.
inline constexpr int32_t kMaxRate = 33554431;

// A crystal of the crystal view: its text as the view shows it and its
// frequency in Hz.
struct TCrystal {
  std::string mhz_text;
  int32_t fosc = 0;
};

struct TOptions {
  bool help = false;
  bool version = false;
  TPrescalerSet prescalers = TPrescalerSet::Of({16});
  TDivisorMask divmask;
  // The format of every number text read and written, JSON's numbers aside.
  TNumberFormat format;
  bool json = false;
  bool csv = false;
  bool detail = false;
  // The rates of the rows (of the columns in the crystal view); without
  // --rates the table's own thirteen.
  std::vector<int32_t> rates;
  TPercent tolerance;
  bool crystals = false;
  std::vector<TCrystal> crystal_list;
  // Empty: the divisor table of the selected prescalers.
  std::string generator;
  TCustomParameters custom;
  std::string frequency;
};

struct TUsageError {
  std::string reason;
};

// The usage text that --help prints and a usage error follows.
std::string Usage();

// Reads the arguments after the program's name. Throws TUsageError with the
// reason, naming the value that was not understood. The decimal separator is
// the locale's unless --decimal-separator sets it.
TOptions ParseCommandLine(std::span<const std::string> args);

// The separator between the entries of a --crystals list: the comma, or the
// semicolon where the comma is the decimal separator.
char CrystalListSeparator(TNumberFormat format);

}  // namespace veltrano::cli
