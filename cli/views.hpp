// veltrano-table's views. A view is a list of columns over the records that
// the calculation computes first (veltrano/rate_records.hpp); each column
// states once its heading, its alignment, its text and its JSON value, and
// the text, CSV and JSON forms are all written from that one list.
//
// Every figure of a best, driver or real setting is exact: a rate or an
// error is a ratio of whole numbers, rounded once to 2 decimals (see
// veltrano/baud_setting.hpp). The divisor table's own cells are the table's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "options.hpp"
#include "veltrano/baud_generators.hpp"
#include "veltrano/baud_setting.hpp"
#include "veltrano/divisor_table.hpp"
#include "veltrano/number_format.hpp"
#include "veltrano/rate_records.hpp"

namespace veltrano::cli {

// A view in all three forms.
struct TView {
  // The heading row, then the data rows: the CSV form, and the text form
  // where text_heading is empty.
  std::vector<std::vector<std::string>> rows;
  // Where not empty, the heading rows of the text form in place of rows[0].
  std::vector<std::vector<std::string>> text_heading;
  // The columns of numbers, right-aligned in the text form.
  std::vector<bool> right_aligned;
  // The JSON form, ended by a line break.
  std::string json;
};

enum class EOutput { kText, kCsv, kJson };

// The view's text in the form asked for.
std::string ViewText(const TView& view, EOutput output);

// The divisor table as the window shows it: one row per rate, for each
// selected prescaler its divisor and error cells, every column left-aligned.
//   text/CSV columns: baud div64_bdiv div64_error% ...
//   JSON: {"fosc", "divmask", "columns": [...], "rows": [[texts], ...]}
// The family is PrescalerFamily's, the records TableRecords' for the rates.
TView TableView(const TGeneratorFamily& family, TDivisorMask divmask, int32_t fosc,
                std::span<const int32_t> rates, std::span<const TRateRecord> records);

// A named generator's table: one row per rate, for each mode the best
// setting's register, rate and error, the error set between asterisks where
// it is not within the tolerance. The columns are named "U2X=0_UBRR",
// "U2X=0_rate", "U2X=0_error%"; the text form names the mode on a first
// heading line above its register's name, "rate" and "error%".
//   JSON: {"generator", "fosc", "columns": [...], "rows": [[texts], ...]}
// The records are RateRecords' for the rates.
TView GeneratorTable(const TGeneratorFamily& family, int32_t fosc, std::span<const int32_t> rates,
                     std::span<const TRateRecord> records, TNumberFormat format);

// One line per record (RateRecords; for the divisor table TableRecords, and
// its divmask, which also brings the table's own columns): the best setting in the mode's range, its rate and
// signed error and whether it is within the tolerance, the mode's highest
// rate, the driver's setting where the family has a driver, and the table's
// own divisor where the records carry it. The columns are listed once in
// views.cpp (DetailColumns).
//   JSON: {"generator" (named generators), "fosc", "divmask" (the table) or
//     "register_name", "max_rate": {mode: rate, ...}, "records": [...]}
TView DetailView(const TGeneratorFamily& family, int32_t fosc,
                 std::span<const TRateRecord> records, TNumberFormat format,
                 std::optional<TDivisorMask> divmask = std::nullopt);

// One row per crystal, one column per rate: the best setting over the modes
// (on a tie the mode first in the family's order), written
// "mode:register error" and set between asterisks where it is not within the
// tolerance; a last column counts the rates within. The family has a mode.
//   JSON: {"generator" (named generators), "rates": [...], "crystals":
//     [{"mhz", "fosc", "settings": [records], "within"}, ...]}
TView CrystalView(const TGeneratorFamily& family, std::span<const TCrystal> crystals,
                  std::span<const int32_t> rates, TPercent tolerance, TNumberFormat format);

}  // namespace veltrano::cli
