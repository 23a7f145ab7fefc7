// What a command line of veltrano-table asks for, read and checked once:
// the view, with its family resolved and its clock in Hz, and what every view
// takes (the form, the rates, the tolerance, the number format). Every option
// value and every combination of options is checked here, before any
// calculation, so that a bad one is a usage error (exit status 2) that names
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "link_end.hpp"
#include "value_readers.hpp"
#include "views.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/numbers/number_format.hpp"
#include "veltrano/sampling/frame_timing.hpp"
#include "veltrano/table/divisor_table.hpp"

namespace veltrano::cli {

// --help: the usage, or after --generator NAME that generator's help.
struct THelpRequest {
  std::optional<TGeneratorFamily> generator;
  // The chip --generator named, whose generator `generator` is.
  const TChip* chip = nullptr;
};

struct TVersionRequest {};

// The divisor table's columns: the selected prescalers and the register's
// width.
struct TTableColumns {
  TPrescalerSet prescalers;
  TDivisorMask divmask;
};

// The divisor table at fosc, its own cells.
struct TTableRequest {
  TTableColumns table;
  int32_t fosc = 0;
};

// The divisor table at fosc, one line per rate and prescaler (--detail).
struct TTableDetailRequest {
  TTableColumns table;
  int32_t fosc = 0;
};

// The divisor table's prescalers over crystals (--crystals).
struct TTableCrystalsRequest {
  TTableColumns table;
  std::vector<TCrystal> crystals;
};

// A generator's table at fosc (its own clock where it has one), or with
// `code` its C code (--code c) with "{n}" as `instance`.
struct TGeneratorRequest {
  TGeneratorFamily family;
  int32_t fosc = 0;
  bool code = false;
  std::string instance = {};
};

// A generator at fosc, one line per rate and mode (--detail).
struct TGeneratorDetailRequest {
  TGeneratorFamily family;
  int32_t fosc = 0;
};

// A generator over crystals (--crystals).
struct TGeneratorCrystalsRequest {
  TGeneratorFamily family;
  std::vector<TCrystal> crystals;
};

// The link of kLinkEnds ends (A, then B) with the frame, every end's clock
// known.
struct TLinkRequest {
  std::vector<TLinkEndOption> ends;
  TFrameFormat frame;
  // --detail: the text form shows every column.
  bool detail = false;
};

// The link at each crystal for the one end without a clock (crystal_end).
struct TLinkCrystalsRequest {
  std::vector<TLinkEndOption> ends;
  TFrameFormat frame;
  size_t crystal_end = 0;
  std::vector<TCrystal> crystals;
};

using TView =
    std::variant<THelpRequest, TVersionRequest, TTableRequest, TTableDetailRequest,
                 TTableCrystalsRequest, TGeneratorRequest, TGeneratorDetailRequest,
                 TGeneratorCrystalsRequest, TLinkRequest, TLinkCrystalsRequest>;

struct TRequest {
  TView view;
  TOutput output = TOutput::kText;
  // The rates of the rows (of the columns in the crystal views); without
  // --rates the table's own thirteen.
  std::vector<int32_t> rates;
  TPercent tolerance;
  // The format of every number text read and written, JSON's numbers aside.
  TNumberFormat format;
};

// Reads the arguments after the program's name. Throws TUsageError with the
// reason, naming the value that was not understood, and, once every other
// check has passed, TFailure for a FREQUENCY_MHZ that the divisor table does
// not take (its message). The plain divisor table takes any FREQUENCY_MHZ
// that FoscHz takes; every other view refuses the texts of ClockRefusal with
// TUsageError. The decimal separator is the locale's unless
// --decimal-separator sets it.
TRequest ParseRequest(std::span<const std::string> args);

}  // namespace veltrano::cli
