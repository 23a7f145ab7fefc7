#include "run.hpp"

#include "csv.hpp"
#include "generator_view.hpp"
#include "options.hpp"
#include "table_printer.hpp"
#include "veltrano/divisor_table.hpp"
#include "veltrano/failure.hpp"
#include "veltrano/numtext.hpp"
#include "veltrano/version.hpp"
#include "views.hpp"

namespace veltrano::cli {
namespace {

TOutcome Printed(std::string out, const char* what) {
  return {.exit_code = kPrinted, .out = std::move(out), .what = what, .message = {}};
}

TOutcome Written(const TView& view, const TOptions& options) {
  if (options.json) return Printed(view.json, "the table");
  if (options.csv) return Printed(CsvText(view.rows), "the table");
  if (view.text_heading.empty()) {
    return Printed(AlignedText(view.rows, view.right_aligned), "the table");
  }
  std::vector<std::vector<std::string>> rows = view.text_heading;
  rows.insert(rows.end(), view.rows.begin() + 1, view.rows.end());
  return Printed(AlignedText(rows, view.right_aligned), "the table");
}

// The table or a view, computed; throws TFailure and TUsageError.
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
    const int32_t fosc = FoscHz(options.frequency, options.format);
    return Written(
        options.detail
            ? DetailView(generator, fosc, options.rates, options.tolerance, options.format)
            : GeneratorTable(generator, fosc, options.rates, options.tolerance, options.format),
        options);
  }
  TTextGrid grid;
  const int32_t fosc = Compute(grid, options.prescalers, options.rates, options.frequency,
                               options.divmask, options.format)
                           .fosc;
  if (options.detail) {
    return Written(DetailView(generator, fosc, options.rates, options.tolerance, options.format,
                              {&grid, options.divmask.Value()}),
                   options);
  }
  if (options.json) return Printed(TableJson(fosc, options.divmask, grid), "the table");
  if (options.csv) return Printed(CsvText(GridRows(grid)), "the table");
  return Printed(TableText(grid), "the table");
}

}  // namespace

TOutcome RunTable(std::span<const std::string> args) {
  TOptions options;
  try {
    options = ParseCommandLine(args);
    if (options.help) return Printed(Usage(), "the help text");
    if (options.version) {
      return Printed(std::string("veltrano-table ") + kVersion + "\n", "the version");
    }
    return RunView(options);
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
  }
}

}  // namespace veltrano::cli
