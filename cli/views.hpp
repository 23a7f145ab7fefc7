// veltrano-table's views. A view is a list of columns over the records that
// the calculation computes first (veltrano/records/); each column states once
// its heading, its JSON key, the forms it appears in, its alignment and its
// value, and the text, CSV and JSON forms are all written from that one list.
// A view computes nothing: every figure it writes is in the records it is
// given.
//
// Every figure of a best, driver or real setting is exact: a rate or an
// error is a ratio of whole numbers, rounded once to 2 decimals (see
// veltrano/baud_setting.hpp). The divisor table's own cells are the table's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link_end.hpp"
#include "value_readers.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/formula/baud_setting.hpp"
#include "veltrano/table/divisor_table.hpp"
#include "veltrano/numbers/number_format.hpp"
#include "veltrano/sampling/frame_timing.hpp"
#include "veltrano/records/link_records.hpp"
#include "veltrano/records/rate_records.hpp"

namespace veltrano::cli {

// The form a view is written in: aligned text, CSV (RFC 4180), or one JSON
// object. Every view returns the text of the form asked for.
enum class TOutput { kText, kCsv, kJson };

// The records of some of a view's rates, in the rates' order, each rate's
// in the order of the family's modes (RateRecords' order). A view asks for
// its rates a few at a time and holds only those records beside its text,
// so that it takes memory in proportion to the text it returns.
template <typename Record>
using TRecordsFor = std::function<std::vector<Record>(std::span<const int32_t> rates)>;

// The records of a crystal view for one crystal's clock in Hz, one per rate.
template <typename Record>
using TCrystalRecordsFor = std::function<std::vector<Record>(int32_t fclk)>;

// The detail view's records of some rates (RateRecords' or TableRecords'),
// and their per-bit errors (RecordBitErrors', empty for a family without).
struct TDetailRecords {
  std::vector<TRateRecord> records;
  std::vector<TRecordBitErrors> bit_errors;
};
using TDetailRecordsFor = std::function<TDetailRecords(std::span<const int32_t> rates)>;

// Every view first counts the cells of its text form, rows times columns
// (the heading rows aside), and throws TUsageError naming kMaxCells, before
// it asks for any record, where they are more than kMaxCells (limits.hpp).

// How the views name a family's modes and register values in their columns
// and JSON: the divisor table's prescalers and divisors are whole numbers
// keyed "pre" and "bdiv" (JSON numbers, right-aligned in text); a generator's
// are texts keyed "mode" and "register".
struct TFamilyKeys {
  std::string_view mode;
  std::string_view register_value;
  bool numeric = false;
};
inline constexpr TFamilyKeys kTableKeys{.mode = "pre", .register_value = "bdiv", .numeric = true};
inline constexpr TFamilyKeys kGeneratorKeys{
    .mode = "mode", .register_value = "register", .numeric = false};

// The divisor table as the window shows it: one row per rate, for each
// selected prescaler its divisor and error cells, every column left-aligned.
//   text/CSV columns: baud div64_bdiv div64_error% ...
//   JSON: {"fosc", "divmask", "columns": [...], "rows": [[texts], ...]}
// The family is PrescalerFamily's, the cells TableCells' for the rates.
std::string TableView(const TGeneratorFamily& family, TDivisorMask divmask, int32_t fosc,
                      std::span<const int32_t> rates, const TRecordsFor<TDivisorCell>& cells,
                      TOutput output);

// A named generator's table: one row per rate, for each mode the best
// setting's register, rate and error, the error set between asterisks where
// it is not within the tolerance. The columns are named "U2X=0_UBRR",
// "U2X=0_rate", "U2X=0_error%"; the text form names the mode on a first
// heading line above its register's name, "rate" and "error%".
//   JSON: {"generator", "fosc", "columns": [...], "rows": [[texts], ...]}
// The records are RateRecords' for the rates.
std::string GeneratorTable(const TGeneratorFamily& family, int32_t fosc,
                           std::span<const int32_t> rates,
                           const TRecordsFor<TRateRecord>& records, TNumberFormat format,
                           TOutput output);

// The C code of --code c: for each rate, in order, a comment with the rate,
// the clock, the mode and register of the best setting over the modes (on
// a tie the first mode) and its real rate and error, then the family's
// statements (TGeneratorFamily::code) with "{n}" as `instance`; a blank line
// between rates. The family has code; the records are BestRecordsAt's.
//   /* 115200 baud at 16 MHz: U2X=1, UBRR 16, 117647.06 baud, error 2.12 % */
//   UBRR0H = 0x00;
//   UBRR0L = 0x10;
//   UCSR0A |= (1 << U2X0);
std::string GeneratorCode(const TGeneratorFamily& family, int32_t fosc,
                          std::span<const int32_t> rates, std::string_view instance,
                          const TRecordsFor<TBestRecord>& records, TNumberFormat format);

// One line per record (RateRecords; for the divisor table TableRecords, and
// its divmask, which also brings the table's own columns): the best setting
// in the mode's range, its rate and signed error and whether it is within the
// tolerance, its per-bit errors where the family has them (bit_errors,
// RecordBitErrors' for the records, empty for a family without), the mode's
// highest rate (max_rates, MaxRates'), the driver's setting where the family
// has a driver, and the table's own divisor where the records carry it. The
// columns are listed once in views.cpp (DetailColumns).
//   JSON: {"generator" (named generators), "fosc", "divmask" (the table) or
//     "register_name", "max_rate": {mode: rate, ...}, "records": [...]}
std::string DetailView(const TGeneratorFamily& family, int32_t fosc,
                       std::span<const int32_t> rates, const TDetailRecordsFor& records,
                       std::span<const TDecimal> max_rates, TNumberFormat format,
                       std::optional<TDivisorMask> divmask, TOutput output);

// One row per crystal, one column per rate: the best setting over the modes
// (on a tie the mode first in the family's order), written
// "mode:register error" and set between asterisks where it is not within the
// tolerance; a last column counts the rates within. The family has a mode;
// keys name its modes and registers. The records are BestRecordsAt's, one
// crystal's at a time.
//   JSON: {"generator" (named generators), "rates": [...], "crystals":
//     [{"mhz", "fosc", "settings": [records], "within"}, ...]}
std::string CrystalView(const TGeneratorFamily& family, TFamilyKeys keys,
                        std::span<const TCrystal> crystals, std::span<const int32_t> rates,
                        const TCrystalRecordsFor<TBestRecord>& records, TNumberFormat format,
                        TOutput output);

// The link view: two lines per rate, one per direction (A>B, B>A). Its CSV
// form and its detail text form (`detail`) show every column, in this order:
// the transmitter's and the receiver's setting (mode, register, rate,
// error, and where it comes from: a driver's name, with the word it wrote
// where that is a fault, "best" or "register"), the receiver model, the exact ratio of their rates and its
// percentage, the receiver's window for the frame (the slowest and fastest
// incoming rate relative to its own, in percent, and its tolerance, the
// narrower side in bit times, to 3 decimals), the worst sample's margin
// in percent of a bit, its bit and side, the direction's verdict and drift
// limit, and the link's verdict. The brief text form leads with the answer:
// baud, direction, verdict, margin, drift limit, the worst sample's bit and
// side, the transmitter's and the receiver's real rate. Both text forms end
// with one sentence per rate after a blank line; JSON has it as the link's
// "summary". Each direction in JSON lists its "samples" (TSampleSpan).
//   JSON: {"frame", "ends": [{"end", "generator", "part", "mode", "fosc",
//     "register_given", "setting", "tolerance_ppm", "receiver"}], "records":
//     [{"baud", "a", "b", "a_to_b", "b_to_a", "link"}]}
// The records are LinkRecords' for the ends.
std::string LinkView(std::span<const TLinkEndOption> ends, const TFrameFormat& frame,
                     std::span<const int32_t> rates, const TRecordsFor<TLinkRecord>& records,
                     TNumberFormat format, TOutput output, bool detail = false);

// The crystal view of a link: one row per crystal for the end crystal_end,
// one column per rate with the link's verdict and margin, and a last column
// counting the rates at which the link works. The records are LinkRecords'
// with the crystal end's clock at each crystal, one crystal's at a time.
//   JSON: {"frame", "ends", "rates", "crystals": [{"mhz", "fosc", "links":
//     [{"baud", "link"}], "works"}]}
std::string LinkCrystalView(std::span<const TLinkEndOption> ends, const TFrameFormat& frame,
                            size_t crystal_end, std::span<const TCrystal> crystals,
                            std::span<const int32_t> rates,
                            const TCrystalRecordsFor<TLinkRecord>& records,
                            TNumberFormat format, TOutput output);

}  // namespace veltrano::cli
