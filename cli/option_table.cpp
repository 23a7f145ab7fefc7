#include "option_table.hpp"

#include <algorithm>
#include <string>

#include "echo.hpp"
#include "limits.hpp"
#include "value_readers.hpp"
#include "link_end.hpp"
#include "veltrano/link/link_check.hpp"
#include "veltrano/sampling/frame_timing.hpp"

namespace veltrano::cli {
namespace {

constexpr TViewName kViewNames[] = {
    {kTableView, "table"},
    {kTableDetail, "table-detail"},
    {kTableCrystals, "table-crystals"},
    {kGeneratorView, "generator"},
    {kGeneratorDetail, "generator-detail"},
    {kGeneratorCrystals, "generator-crystals"},
    {kCustomView, "custom"},
    {kCustomDetail, "custom-detail"},
    {kCustomCrystals, "custom-crystals"},
    {kLinkView, "link"},
    {kLinkDetail, "link-detail"},
    {kLinkCrystals, "link-crystals"},
};

// The --generator names, comma-separated, for messages, and the nearest of
// them to a name typed (DidYouMean).
std::string GeneratorNameList() {
  return NameList(GeneratorNames(), [](const TGeneratorName& n) { return std::string(n.name); });
}
std::string NearestGenerators(std::string_view typed) {
  std::vector<std::string> names;
  for (const TGeneratorName& n : GeneratorNames()) names.emplace_back(n.name);
  for (const TChip& chip : Chips()) names.emplace_back(chip.name);
  return DidYouMean(typed, names);
}

constexpr TOptionNext kGoOn = TOptionNext::kNextArgument;

// Each description prints its defaults and limits from the constants that
// the parsing uses and from the defaults of TCommandLine.
// clang-format off
using std::to_string;

constexpr TOptionEntry kOptionTable[] = {
    {.name = "--pre", .takes = TOptionTakes::kRequired, .metavar = "LIST",
     .applies = kTableViews,
     .apply = [](TCommandLine& line, std::string_view name, TOptionValue v) {
       if (!ParsePrescalers(*v, line.prescalers)) {
         throw TUsageError{std::string(name) + " takes prescalers from " + PrescalerList() +
                           " or none, not '" + Echoed(*v) + "'"};
       }
       return kGoOn;
     },
     .help = [] {
       const TCommandLine defaults;
       return std::string("prescalers, a comma-separated subset of " + PrescalerList() + ", or none\n"
             "(default " + PrescalerNames(defaults.prescalers) + ")");
     }},
    {.name = "--bits", .takes = TOptionTakes::kRequired, .metavar = "N",
     .applies = kTableViews,
     .apply = [](TCommandLine& line, std::string_view name, TOptionValue v) {
       if (!ParseBits(*v, line.divmask)) {
         throw TUsageError{std::string(name) + " takes a width from " +
                           to_string(TDivisorMask::kMinBits) + " to " +
                           to_string(TDivisorMask::kMaxBits) + ", not '" + Echoed(*v) +
                           "'"};
       }
       return kGoOn;
     },
     .help = [] {
       const TCommandLine defaults;
       return std::string("width of the divisor register, " + to_string(TDivisorMask::kMinBits) + " to " +
             to_string(TDivisorMask::kMaxBits) + " (default " +
             to_string(defaults.divmask.Bits()) + ")");
     }},
    {.name = "--decimal-separator", .takes = TOptionTakes::kRequired, .metavar = "C",
     .apply = [](TCommandLine& line, std::string_view name, TOptionValue v) {
       char c = 0;
       if (!ParseSeparator(*v, c)) {
         throw TUsageError{std::string(name) +
                           " takes one printable ASCII character other than a digit, +, -, "
                           "e, E or the blank, not '" + Echoed(*v) + "'"};
       }
       line.separator = c;
       return kGoOn;
     },
     .help = [] {
       return std::string("decimal separator, one printable ASCII character other than\n"
             "a digit, +, -, e, E or the blank (default: the locale's)");
     }},
    {.name = "--json",
     .apply = [](TCommandLine& line, std::string_view, TOptionValue) {
       line.json = true;
       return kGoOn;
     },
     .help = [] {
       return std::string("print one JSON object instead of the table");
     }},
    {.name = "--rates", .takes = TOptionTakes::kRequired, .metavar = "LIST",
     .apply = [](TCommandLine& line, std::string_view name, TOptionValue v) {
       line.rates = ParseRates(name, *v);
       return kGoOn;
     },
     .help = [] {
       return std::string("the baud rates, whole numbers from 1 to " + to_string(kMaxRate) + " separated\n"
             "by commas, in the order given (default: the table's " +
             to_string(kBaudRates.size()) + ");\n"
             "a view has at most " + to_string(kMaxCells) + " cells, rows times columns");
     }},
    {.name = "--detail",
     .applies = kDetailViews, .chooses_view = true,
     .apply = [](TCommandLine& line, std::string_view, TOptionValue) {
       line.detail = true;
       return kGoOn;
     },
     .help = [] {
       return std::string("one line per rate and prescaler (or generator mode): the\n"
             "table's divisor with its exact rate, the best setting\n"
             "with its rate and signed error; with --end, every column\n"
             "of the link's text form");
     }},
    {.name = "--tolerance", .takes = TOptionTakes::kRequired, .metavar = "P",
     .applies = kEveryView & ~kTableView,
     .apply = [](TCommandLine& line, std::string_view, TOptionValue v) {
       line.tolerance = std::string(*v);
       return kGoOn;
     },
     .help = [] {
       return std::string("a setting is within when its error is below P percent,\n"
             "more than 0 and at most 100 (default " + to_string(kDefaultTolerance.num) + ")");
     }},
    {.name = "--crystals", .takes = TOptionTakes::kOptionalList, .metavar = "LIST",
     .applies = kCrystalViews, .chooses_view = true,
     .apply = [](TCommandLine& line, std::string_view, TOptionValue v) {
       line.crystals = true;
       if (v) line.crystal_list = std::string(*v);
       return kGoOn;
     },
     .help = [] {
       return std::string("crystals (rows, in MHz) by rates: the best setting of each;\n"
             "LIST separated by commas, or by semicolons where the comma\n"
             "is the decimal separator (default: the window's " +
             to_string(kPresetFrequencies.size()) + " presets)");
     }},
    {.name = "--csv",
     .apply = [](TCommandLine& line, std::string_view, TOptionValue) {
       line.csv = true;
       return kGoOn;
     },
     .help = [] {
       return std::string("print the view as comma-separated values (RFC 4180)");
     }},
    {.name = "--generator", .takes = TOptionTakes::kRequired, .metavar = "NAME",
     .applies = kGeneratorViews, .chooses_view = true,
     .apply = [](TCommandLine& line, std::string_view name, TOptionValue v) {
       line.generator = NamedGenerator(*v, {});
       // A chip of the family's own name (esp32, cp2102) brings its clocks.
       line.chip = FindChip(*v);
       if (!line.generator) {
         const TGeneratorFamily* family =
             line.chip ? FindGeneratorFamily(line.chip->family) : nullptr;
         if (family == nullptr) {
           throw TUsageError{std::string(name) + " takes one of " + GeneratorNameList() +
                             " or a chip's name (--help lists them), not '" + Echoed(*v) + "'" +
                             NearestGenerators(*v)};
         }
         line.generator = *family;
       }
       return kGoOn;
     },
     .help = [] {
       return std::string("the settings of a baud generator instead of the table\n"
             "(see below), or of a chip's (its generator and its clocks);\n"
             "--rates, --detail, --tolerance, --crystals, --json and\n"
             "--csv work with every generator");
     }},
    {.name = "--code", .takes = TOptionTakes::kRequired, .metavar = "LANG",
     .applies = kGeneratorView,
     .apply = [](TCommandLine& line, std::string_view, TOptionValue v) {
       line.code = std::string(*v);
       return kGoOn;
     },
     .help = [] {
       return std::string("the best setting of each rate as the statements a firmware\n"
             "writes, in the vendor's header names (LANG: c), for the\n"
             "UART --generator's chip names (the family's first otherwise)");
     }},
    {.name = "--clock", .takes = TOptionTakes::kRequired, .metavar = "NAME",
     .applies = kGeneratorView | kGeneratorDetail,
     .apply = [](TCommandLine& line, std::string_view, TOptionValue v) {
       line.clock = std::string(*v);
       return kGoOn;
     },
     .help = [] {
       return std::string("the clock of the chip --generator names, by its name\n"
             "(apb2, hsi, ...; default: the chip's first), instead of\n"
             "FREQUENCY_MHZ");
     }},
    // The parameters of --generator custom share one description.
    {.name = "--oversampling", .takes = TOptionTakes::kRequired, .metavar = "S",
     .applies = kCustomViews,
     .apply = [](TCommandLine& line, std::string_view name, TOptionValue v) {
       line.custom.oversampling =
           ParseParameter(name, *v, 1, kMaxCustomFactor);
       return kGoOn;
     }},
    {.name = "--fraction-bits", .takes = TOptionTakes::kRequired, .metavar = "K",
     .applies = kCustomViews,
     .apply = [](TCommandLine& line, std::string_view name, TOptionValue v) {
       line.custom.fraction_bits =
           ParseParameter(name, *v, 0, kMaxCustomFractionBits);
       return kGoOn;
     }},
    {.name = "--pre-divider", .takes = TOptionTakes::kRequired, .metavar = "P",
     .applies = kCustomViews,
     .apply = [](TCommandLine& line, std::string_view name, TOptionValue v) {
       line.custom.pre_divider =
           ParseParameter(name, *v, 1, kMaxCustomFactor);
       return kGoOn;
     }},
    {.name = "--range", .takes = TOptionTakes::kRequired, .metavar = "MIN..MAX",
     .applies = kCustomViews,
     .apply = [](TCommandLine& line, std::string_view name, TOptionValue v) {
       ParseRange(name, *v, line.custom);
       return kGoOn;
     },
     .help = [] {
       const TCommandLine defaults;
       const TCustomParameters& custom = defaults.custom;
       return std::string("the generator custom: baud = f / (P*S*(I + F/2^K)), I from\n"
             "MIN to MAX, F below 2^K (0 at MAX); defaults " + to_string(custom.oversampling) +
             ", " + to_string(custom.fraction_bits) + ", " + to_string(custom.pre_divider) +
             ",\n" +
             to_string(custom.min_whole) + ".." + to_string(custom.max_whole));
     }},
    {.name = "--end", .takes = TOptionTakes::kRequired, .metavar = "SPEC",
     .applies = kLinkViews, .chooses_view = true,
     .apply = [](TCommandLine& line, std::string_view name, TOptionValue v) {
       if (line.ends.size() == kLinkEnds) {
         throw TUsageError{std::string(name) + " is given once for each of a link's " +
                           to_string(kLinkEnds) + " ends"};
       }
       line.ends.emplace_back(*v);
       return kGoOn;
     },
     .help = [] {
       return std::string("one end of a link, given twice (A, then B): whether frames\n"
             "pass both ways. SPEC is a generator's name and, separated\n"
             "as a --crystals list, mode=LABEL, clock=MHZ (default\n"
             "FREQUENCY_MHZ, or each crystal), setting=DRIVER or best\n"
             "(default the generator's first driver; the best setting\n"
             "where it has none or mode= is given), register=VALUE as\n"
             "the generator writes it, one per rate separated by ':',\n"
             "tolerance=Nppm or P% of its clock (default 0) and\n"
             "receiver=MODEL (default the mode's). The text form leads\n"
             "with each direction's verdict, margin and drift, and ends\n"
             "with one sentence per rate after a blank line");
     }},
    {.name = "--frame", .takes = TOptionTakes::kRequired, .metavar = "FORMAT",
     .applies = kLinkViews,
     .apply = [](TCommandLine& line, std::string_view, TOptionValue v) {
       line.frame = std::string(*v);
       return kGoOn;
     },
     .help = [] {
       const TCommandLine defaults;
       return std::string("the link's frame: data bits 5 to 9, parity N, E or O, stop\n"
             "bits 1, 1.5 or 2 (default " + FrameFormatText(TFrameFormat{}) + ")");
     }},
    {.name = "--help", .alias = "-h",
     .apply = [](TCommandLine& line, std::string_view, TOptionValue) {
       line.help = true;
       return TOptionNext::kStop;
     },
     .help = [] {
       return std::string("print this text, or after --generator NAME that generator's\n"
             "modes, register and manual");
     }},
    {.name = "--version",
     .apply = [](TCommandLine& line, std::string_view, TOptionValue) {
       line.version = true;
       return TOptionNext::kStop;
     },
     .help = [] {
       return std::string("print the version");
     }},
    {.name = "--",
     .apply = [](TCommandLine&, std::string_view, TOptionValue) {
       return TOptionNext::kEndOfOptions;
     },
     .help = [] {
       return std::string("ends the options, so that the frequency may begin with '-'");
     }},
};
// clang-format on

}  // namespace

std::span<const TViewName> ViewNames() {
  return kViewNames;
}

std::span<const TOptionEntry> OptionTable() {
  return kOptionTable;
}

const TOptionEntry& OptionNamed(std::string_view name) {
  return *std::find_if(std::begin(kOptionTable), std::end(kOptionTable),
                       [name](const TOptionEntry& option) { return option.name == name; });
}

const TOptionEntry* FindOption(std::string_view arg, TOptionValue& joined) {
  for (const TOptionEntry& option : OptionTable()) {
    if (arg == option.name || (!option.alias.empty() && arg == option.alias)) return &option;
    if (option.takes != TOptionTakes::kNone && arg.size() > option.name.size() &&
        arg.starts_with(option.name) && arg[option.name.size()] == '=') {
      joined = arg.substr(option.name.size() + 1);
      return &option;
    }
  }
  return nullptr;
}

std::string ViewsText() {
  std::string text;
  for (const TOptionEntry& option : OptionTable()) {
    text.append(option.name).append("\t");
    bool first = true;
    for (const TViewName& view : kViewNames) {
      if ((option.applies & view.view) == 0) continue;
      if (!first) text += ' ';
      text.append(view.name);
      first = false;
    }
    text += '\n';
  }
  return text;
}

}  // namespace veltrano::cli
