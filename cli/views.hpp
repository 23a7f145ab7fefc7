// veltrano-table's views of exact settings. Each view is computed once into
// rows of cell texts, which the text and the CSV form write alike, and into
// its JSON form, whose numbers are JSON numbers.
//
// Every figure is exact: a rate or an error is a ratio of whole numbers,
// rounded once to 2 decimals (see veltrano/baud_setting.hpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "generator_view.hpp"
#include "options.hpp"
#include "veltrano/baud_setting.hpp"
#include "veltrano/number_format.hpp"
#include "veltrano/table.hpp"

namespace veltrano::cli {

struct TView {
  // The heading row, then the data rows.
  std::vector<std::vector<std::string>> rows;
  // Where not empty, the heading rows of the text form in place of rows[0].
  std::vector<std::vector<std::string>> text_heading;
  // The columns of numbers, right-aligned in the text form.
  std::vector<bool> right_aligned;
  std::string json;
};

// The divisor table's cells for the detail view: the grid of ComputeTable
// for the same rates and prescalers, and its divmask.
struct TTableCells {
  const TTextGrid* grid = nullptr;
  int32_t divmask = 0;
};

// One record per (rate, mode), rates outer, in the given orders: the best
// setting in the mode's range, its rate and signed error and whether it is
// within the tolerance, the mode's highest rate, the driver's setting where
// the generator has a driver, and for the divisor table its own divisor, its
// texts and the exact rate of that divisor.
//   text/CSV columns (divisor table): baud pre bdiv error% rate rate_error%
//     best_bdiv best_rate best_error% within max_rate
//   JSON (divisor table): {"fosc", "divmask", "max_rate": {"16": ...},
//     "records": [{"baud", "pre", "bdiv", "bdiv_text", "error_text", "rate",
//     "rate_error", "best": {"bdiv", "rate", "error", "within"}}, ...]}
TView DetailView(const TViewGenerator& generator, int32_t fosc, std::span<const int32_t> rates,
                 TPercent tolerance, TNumberFormat format, TTableCells table = {});

// One row per crystal, one column per rate: the best setting over the modes
// (on a tie the mode first in the generator's order), written
// "mode:register error" and set between asterisks where it is not within the
// tolerance; a last column counts the rates within. The generator has at
// least one mode.
TView CrystalView(const TViewGenerator& generator, std::span<const TCrystal> crystals,
                  std::span<const int32_t> rates, TPercent tolerance, TNumberFormat format);

// A named generator's table: one row per rate, for each mode the best
// setting's register, rate and error, the error set between asterisks where
// it is not within the tolerance. The columns are named "U2X=0_UBRR",
// "U2X=0_rate", "U2X=0_error%"; the text form names the mode on a first
// heading line above its register's name, "rate" and "error%".
TView GeneratorTable(const TViewGenerator& generator, int32_t fosc, std::span<const int32_t> rates,
                     TPercent tolerance, TNumberFormat format);

}  // namespace veltrano::cli
