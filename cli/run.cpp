#include "run.hpp"

#include "csv.hpp"
#include "generator_view.hpp"
#include "options.hpp"
#include "table_printer.hpp"
#include "table_run.hpp"
#include "views.hpp"
#include "veltrano/divisor_table.hpp"
#include "veltrano/failure.hpp"
#include "veltrano/numtext.hpp"
#include "veltrano/version.hpp"

namespace veltrano::cli {
namespace {

TOutcome Printed(std::string out, const char* what) {
  return {.exit_code = kPrinted, .out = std::move(out), .what = what, .message = {}};
}

TOutcome Written(const TView& view, const TOptions& options) {
  if (options.json) return Printed(view.json, "the table");
  if (options.csv) return Printed(CsvText(view.rows), "the table");
  return Printed(AlignedText(view.rows, view.right_aligned), "the table");
}

// The frequency in Hz as the divisor table reads it.
int32_t Fosc(const TOptions& options) {
  const int64_t hz = FrequencyHz(options.frequency, options.format);
  if (hz < INT32_MIN || hz > INT32_MAX) throw TFailure(kRangeCheckError);
  return static_cast<int32_t>(hz);
}

// The views: every option but the table's own, computed; throws TFailure.
TOutcome RunView(const TOptions& options) {
  const TViewGenerator generator = options.generator.empty()
                                       ? PrescalerGenerator(options.prescalers, options.divmask)
                                       : NamedGenerator(options.generator, options.custom);
  if (options.crystals) {
    return Written(CrystalView(generator, options.crystal_list, options.rates, options.tolerance,
                               options.format),
                   options);
  }
  if (!generator.prescalers) {
    const int32_t fosc = Fosc(options);
    return Written(options.detail ? DetailView(generator, fosc, options.rates, options.tolerance,
                                               options.format)
                                  : GeneratorTable(generator, fosc, options.rates,
                                                   options.tolerance, options.format),
                   options);
  }
  const TTableRun run = ComputeTable(options.prescalers, options.divmask, options.rates,
                                     options.frequency, options.format);
  if (options.detail) {
    return Written(DetailView(generator, run.table.fosc, options.rates, options.tolerance,
                              options.format, {&run.grid, run.table.divmask.Value()}),
                   options);
  }
  if (options.json) return Printed(TableJson(run.table, run.grid), "the table");
  if (options.csv) return Printed(CsvText(GridRows(run.grid)), "the table");
  return Printed(TableText(run.grid), "the table");
}

}  // namespace

TOutcome RunTable(std::span<const std::string> args) {
  TOptions options;
  try {
    options = ParseCommandLine(args);
    if (options.help) return Printed(kUsage, "the help text");
    if (options.version) {
      return Printed(std::string("veltrano-table ") + kVersion + "\n", "the version");
    }
    if (options.AnyView()) return RunView(options);
  } catch (const TUsageError& error) {
    return {.exit_code = kUsageError, .out = {}, .what = {}, .message = "veltrano-table: " + error.reason};
  } catch (const TFailure& failure) {
    return {.exit_code = kCalculationFailed, .out = {}, .what = {},
            .message = DisplayText(failure.Message())};
  }

  TTextGrid grid;
  TDivisorTable table;
  table.divmask = options.divmask;
  try {
    table.Compute(grid, options.prescalers, options.frequency, options.format);
  } catch (const TFailure& failure) {
    return {.exit_code = kCalculationFailed, .out = {}, .what = {},
            .message = DisplayText(failure.Message())};
  }
  return Printed(options.json ? TableJson(table, grid) : TableText(grid), "the table");
}

}  // namespace veltrano::cli
