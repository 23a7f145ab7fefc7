// The figures of veltrano-table's views, computed before any of them is
// written: one record per nominal rate and generator mode, numbers only (the
// divisor table's own two cell texts aside, which are the table's figures as
// it shows them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "veltrano/formula/baud_setting.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/numbers/number_format.hpp"
#include "veltrano/table/divisor_table.hpp"

namespace veltrano {

// The divisor table's own divisor for a record: its cells, and the exact
// figures of that divisor where it is 0 or more (nullopt where it is
// negative and so no setting).
struct TTableEntry {
  TDivisorCell cell;
  std::optional<TSetting> real;
};

// What a driver programs: the figures of the setting the chip runs and,
// where the driver's value did not fit (TDriverWrite), the word it wrote.
struct TDriverSetting {
  TSetting setting;
  std::optional<uint64_t> fault_word;
  // The clock the setting runs from: the record's, or the driver's own
  // (TDriverWrite::clock).
  int32_t clock = 0;
};

struct TRateRecord {
  int32_t baud = 0;
  size_t mode = 0;  // index into the family's modes
  // The nearest setting in the mode's range.
  TSetting best;
  // What each of the family's drivers programs, in the family's order of
  // drivers (one entry each, empty where the family has none): nullopt where
  // the driver has no setting for this mode, clock and rate.
  std::vector<std::optional<TDriverSetting>> drivers;
  // Only in the divisor table's records (TableRecords).
  std::optional<TTableEntry> table;
};

// One record per rate and mode, rates outer, each in its given order.
// fclk may be zero or negative (then no driver setting is asked for); a
// family with its own clock is at that clock (FamilyClock) whatever fclk is.
//   RateRecords(*FindGeneratorFamily("avr"), 16000000, {{57600}}, {2, 1})
//     -> {57600, mode 0, best u 17 ...}, {57600, mode 1, best u 35 (UBRR 34) ...}
std::vector<TRateRecord> RateRecords(const TGeneratorFamily& family, int32_t fclk,
                                     std::span<const int32_t> rates, TPercent tolerance);

// The divisor table's cell pairs, one per rate and selected prescaler, rates
// outer, prescalers inner in the table's order (LayoutOf): the records of the
// plain table, whose texts are all it shows.
std::vector<TDivisorCell> TableCells(const TPrescalerSet& prescalers, TDivisorMask divmask,
                                     int32_t fclk, std::span<const int32_t> rates,
                                     TNumberFormat format);

// The records of PrescalerFamily(prescalers, divmask), each with its
// TTableEntry: its TableCells cell pair, in the number format given.
std::vector<TRateRecord> TableRecords(const TPrescalerSet& prescalers, TDivisorMask divmask,
                                      int32_t fclk, std::span<const int32_t> rates,
                                      TPercent tolerance, TNumberFormat format);

// One record per rate: the best setting over the family's modes (on a tie the
// mode first in the family's order), no driver. The family has a mode.
std::vector<TRateRecord> BestRecords(const TGeneratorFamily& family, int32_t fclk,
                                     std::span<const int32_t> rates, TPercent tolerance);

// Each mode's highest rate, that of its smallest setting, in the modes' order.
std::vector<TDecimal> MaxRates(const TGeneratorFamily& family, int32_t fclk);

// A record of a crystal view: the best setting over the family's modes for
// a rate (on a tie the mode first in the family's order), no driver.
struct TBestRecord {
  int32_t baud = 0;
  size_t mode = 0;  // index into the family's modes
  TSetting best;
};

// At the clock fclk, one TBestRecord per rate: a crystal's records in a
// crystal view. The family has a mode.
std::vector<TBestRecord> BestRecordsAt(const TGeneratorFamily& family, int32_t fclk,
                                       std::span<const int32_t> rates, TPercent tolerance);

// Whether the family judges its settings by the error of each bit
// (TGeneratorSearch::bit_errors): then the detail view shows them.
bool HasBitErrors(const TGeneratorFamily& family);

// The per-bit errors of a record's best setting and of each driver's setting
// (TGeneratorSearch::bit_errors, drivers in the record's order); nullopt
// where the clock gives none (fclk < 1) or the record has no setting of that
// driver.
struct TRecordBitErrors {
  std::optional<TBitErrors> best;
  std::vector<std::optional<TBitErrors>> drivers;
};

// The per-bit errors of each record of RateRecords or TableRecords for the
// family at fclk, in their order; empty where the family has none (HasBitErrors).
std::vector<TRecordBitErrors> RecordBitErrors(const TGeneratorFamily& family, int32_t fclk,
                                              std::span<const TRateRecord> records);

}  // namespace veltrano
