#include "run.hpp"

#include <new>
#include <type_traits>
#include <variant>
#include <vector>

#include "help.hpp"
#include "request.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/numbers/failure.hpp"
#include "veltrano/numbers/numtext.hpp"
#include "veltrano/records/link_records.hpp"
#include "veltrano/records/rate_records.hpp"
#include "veltrano/table/divisor_table.hpp"
#include "veltrano/version.hpp"
#include "views.hpp"

namespace veltrano::cli {
namespace {

TOutcome Printed(std::string out, const char* what) {
  return {.exit_code = kPrinted, .out = std::move(out), .what = what, .message = {}};
}

// The detail view's records of some rates: RateRecords' (or, for the divisor
// table, the records given) and their bit errors.
TDetailRecords DetailRecords(const TGeneratorFamily& family, int32_t fclk,
                             std::vector<TRateRecord> records) {
  std::vector<TRecordBitErrors> bit_errors = RecordBitErrors(family, fclk, records);
  return {std::move(records), std::move(bit_errors)};
}

// The outcome of a request: its view written from the records that calc
// computes for it, which the view asks for a part at a time once it has
// counted its cells. Throws TFailure, and TUsageError for a view beyond the
// cell limit.
TOutcome Outcome(const TRequest& request) {
  const std::span<const int32_t> rates = request.rates;
  const TPercent tolerance = request.tolerance;
  const TNumberFormat format = request.format;
  const TOutput output = request.output;
  return std::visit(
      [&](const auto& view) -> TOutcome {
        using TAsked = std::decay_t<decltype(view)>;
        if constexpr (std::is_same_v<TAsked, THelpRequest>) {
          return Printed(view.chip         ? ChipHelp(*view.chip, *view.generator)
                         : view.generator ? GeneratorHelp(*view.generator)
                                          : Usage(),
                         "the help text");
        } else if constexpr (std::is_same_v<TAsked, TVersionRequest>) {
          return Printed(std::string("veltrano-table ") + kVersion + "\n", "the version");
        } else if constexpr (std::is_same_v<TAsked, TTableRequest>) {
          const TTableColumns& t = view.table;
          return Printed(TableView(PrescalerFamily(t.prescalers, t.divmask), t.divmask, view.fosc,
                                   rates,
                                   [&](std::span<const int32_t> part) {
                                     return TableCells(t.prescalers, t.divmask, view.fosc, part,
                                                       format);
                                   },
                                   output),
                         "the table");
        } else if constexpr (std::is_same_v<TAsked, TTableDetailRequest>) {
          const TTableColumns& t = view.table;
          const TGeneratorFamily family = PrescalerFamily(t.prescalers, t.divmask);
          return Printed(
              DetailView(family, view.fosc, rates,
                         [&](std::span<const int32_t> part) {
                           return DetailRecords(family, view.fosc,
                                                TableRecords(t.prescalers, t.divmask, view.fosc,
                                                             part, tolerance, format));
                         },
                         MaxRates(family, view.fosc), format, t.divmask, output),
              "the table");
        } else if constexpr (std::is_same_v<TAsked, TTableCrystalsRequest>) {
          const TTableColumns& t = view.table;
          const TGeneratorFamily family = PrescalerFamily(t.prescalers, t.divmask);
          return Printed(CrystalView(family, kTableKeys, view.crystals, rates,
                                     [&](int32_t fclk) {
                                       return BestRecordsAt(family, fclk, rates, tolerance);
                                     },
                                     format, output),
                         "the table");
        } else if constexpr (std::is_same_v<TAsked, TGeneratorRequest>) {
          if (view.code) {
            return Printed(GeneratorCode(view.family, view.fosc, rates, view.instance,
                                         [&](std::span<const int32_t> part) {
                                           return BestRecordsAt(view.family, view.fosc, part,
                                                                tolerance);
                                         },
                                         format),
                           "the code");
          }
          return Printed(GeneratorTable(view.family, view.fosc, rates,
                                        [&](std::span<const int32_t> part) {
                                          return RateRecords(view.family, view.fosc, part,
                                                             tolerance);
                                        },
                                        format, output),
                         "the table");
        } else if constexpr (std::is_same_v<TAsked, TGeneratorDetailRequest>) {
          return Printed(
              DetailView(view.family, view.fosc, rates,
                         [&](std::span<const int32_t> part) {
                           return DetailRecords(view.family, view.fosc,
                                                RateRecords(view.family, view.fosc, part,
                                                            tolerance));
                         },
                         MaxRates(view.family, view.fosc), format, std::nullopt, output),
              "the table");
        } else if constexpr (std::is_same_v<TAsked, TGeneratorCrystalsRequest>) {
          return Printed(CrystalView(view.family, kGeneratorKeys, view.crystals, rates,
                                     [&](int32_t fclk) {
                                       return BestRecordsAt(view.family, fclk, rates, tolerance);
                                     },
                                     format, output),
                         "the table");
        } else if constexpr (std::is_same_v<TAsked, TLinkRequest>) {
          return Printed(LinkView(view.ends, view.frame, rates,
                                  [&](std::span<const int32_t> part) {
                                    return LinkRecords(view.ends[0].spec, view.ends[1].spec,
                                                       view.frame, part, tolerance);
                                  },
                                  format, output, view.detail),
                         "the table");
        } else {
          static_assert(std::is_same_v<TAsked, TLinkCrystalsRequest>);
          return Printed(
              LinkCrystalView(view.ends, view.frame, view.crystal_end, view.crystals, rates,
                              // The link at each crystal's clock for the end the
                              // crystals are for, the other end as given.
                              [&, a = view.ends[0].spec, b = view.ends[1].spec](
                                  int32_t fclk) mutable {
                                (view.crystal_end == 0 ? a : b).fclk = fclk;
                                return LinkRecords(a, b, view.frame, rates, tolerance);
                              },
                              format, output),
              "the table");
        }
      },
      request.view);
}

}  // namespace

TOutcome RunTable(std::span<const std::string> args) {
  try {
    return Outcome(ParseRequest(args));
  } catch (const TUsageError& error) {
    return {.exit_code = kUsageError,
            .out = {},
            .what = {},
            .message = "veltrano-table: " + error.reason};
  } catch (const TFailure& failure) {
    return {.exit_code = kCalculationFailed,
            .out = {},
            .what = {},
            .message = DisplayText(failure.Message())};
  } catch (const std::bad_alloc&) {
    // What was built is gone by now, so the message has room.
    return {.exit_code = kCalculationFailed,
            .out = {},
            .what = {},
            .message = std::string(kOutOfMemory)};
  }
}

}  // namespace veltrano::cli
