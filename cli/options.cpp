#include "options.hpp"

#include <optional>
#include <string_view>

#include "veltrano/baud_generators.hpp"
#include "veltrano/failure.hpp"
#include "veltrano/numtext.hpp"

namespace veltrano::cli {

namespace {

// The --generator names, comma-separated, for messages.
std::string GeneratorNameList() {
  std::string names;
  for (const TGeneratorName& name : GeneratorNames()) {
    if (!names.empty()) names += ", ";
    names += name.name;
  }
  return names;
}

// One line per generator for the usage: its name and what it covers.
std::string GeneratorList() {
  std::string list;
  for (const TGeneratorName& name : GeneratorNames()) {
    std::string line = "  " + std::string(name.name);
    line.append(line.size() < 11 ? 11 - line.size() : 1, ' ');
    list += line + std::string(name.title) + "\n";
  }
  return list;
}

// Calls f for each entry of a list separated by `separator`; an empty list is
// one empty entry.
template <typename F>
void ForEachEntry(std::string_view list, char separator, F f) {
  while (true) {
    const size_t at = list.find(separator);
    f(list.substr(0, at));
    if (at == std::string_view::npos) return;
    list.remove_prefix(at + 1);
  }
}

// Digits only, at most `max`: nullopt otherwise.
std::optional<uint64_t> ParseWhole(std::string_view text, uint64_t max) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > max) return std::nullopt;
  }
  return value;
}

// A comma-separated list of the table's prescaler values, or "none".
bool ParsePrescalers(std::string_view list, TPrescalerSet& prescalers) {
  prescalers = {};
  if (list == "none") return true;
  bool ok = true;
  ForEachEntry(list, ',', [&](std::string_view item) {
    std::optional<size_t> index;
    for (size_t i = 0; i < kPrescalers.size(); ++i) {
      if (item == kPrescalers[i].name) index = i;
    }
    if (index) {
      prescalers.Set(*index, true);
    } else {
      ok = false;
    }
  });
  return ok;
}

// "64,16,8,4": the values a list may name, in the table's order.
std::string PrescalerList() {
  std::string list;
  for (const TPrescaler& p : kPrescalers) {
    if (!list.empty()) list += ',';
    list += p.name;
  }
  return list;
}

// The separator must not be readable as a part of a number otherwise (the
// number texts are blanks, a sign, digits and an exponent mark e or E), and it
// is ASCII so that every text written stays UTF-8, JSON included.
bool ParseSeparator(std::string_view text, char& separator) {
  if (text.size() != 1) return false;
  const char c = text[0];
  if (c <= ' ' || c > '~') return false;
  if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E') return false;
  separator = c;
  return true;
}

bool ParseBits(std::string_view text, TDivisorMask& divmask) {
  const std::optional<uint64_t> bits = ParseWhole(text, 99);
  if (!bits) return false;
  const std::optional<TDivisorMask> mask = TDivisorMask::ForBits(static_cast<int32_t>(*bits));
  if (!mask) return false;
  divmask = *mask;
  return true;
}

std::vector<int32_t> ParseRates(std::string_view list) {
  std::vector<int32_t> rates;
  ForEachEntry(list, ',', [&](std::string_view item) {
    const std::optional<uint64_t> rate = ParseWhole(item, kMaxRate);
    if (!rate || *rate == 0) {
      throw TUsageError{"--rates takes whole rates from 1 to " + std::to_string(kMaxRate) +
                        " separated by commas, not '" + std::string(item) + "'"};
    }
    rates.push_back(static_cast<int32_t>(*rate));
  });
  return rates;
}

// A crystal's frequency as the divisor table reads its frequency: the same
// conversion and the same 32-bit limit, but a refusal is a usage error.
TCrystal ReadCrystal(std::string_view text, TNumberFormat format, std::string shown) {
  try {
    return {std::move(shown), FoscHz(text, format)};
  } catch (const TFailure& failure) {
    throw TUsageError{"--crystals takes frequencies in MHz, not '" + std::string(text) +
                      "': " + DisplayText(failure.Message())};
  }
}

std::vector<TCrystal> ReadCrystals(const std::optional<std::string>& list, TNumberFormat format) {
  std::vector<TCrystal> crystals;
  if (!list) {
    for (const std::string_view preset : kPresetFrequencies) {
      std::string shown(preset);
      for (char& c : shown) {
        if (c == '.') c = format.decimal_separator;
      }
      crystals.push_back(ReadCrystal(preset, {}, shown));
    }
    return crystals;
  }
  ForEachEntry(*list, CrystalListSeparator(format), [&](std::string_view item) {
    crystals.push_back(ReadCrystal(item, format, std::string(item)));
  });
  return crystals;
}

template <typename T>
T ParseParameter(std::string_view option, std::string_view text, uint64_t min, uint64_t max) {
  const std::optional<uint64_t> value = ParseWhole(text, max);
  if (!value || *value < min) {
    throw TUsageError{std::string(option) + " takes a whole number from " + std::to_string(min) +
                      " to " + std::to_string(max) + ", not '" + std::string(text) + "'"};
  }
  return static_cast<T>(*value);
}

void ParseRange(std::string_view text, TCustomParameters& custom) {
  const size_t dots = text.find("..");
  const std::optional<uint64_t> min =
      dots == std::string_view::npos ? std::nullopt : ParseWhole(text.substr(0, dots), UINT32_MAX);
  const std::optional<uint64_t> max =
      dots == std::string_view::npos ? std::nullopt : ParseWhole(text.substr(dots + 2), UINT32_MAX);
  if (!min || !max || *min < 1 || *min > *max) {
    throw TUsageError{"--range takes MIN..MAX, whole numbers with 1 <= MIN <= MAX <= " +
                      std::to_string(UINT32_MAX) + ", not '" + std::string(text) + "'"};
  }
  custom.min_whole = *min;
  custom.max_whole = *max;
}

}  // namespace

// clang-format off
std::string Usage() {
  return "usage: veltrano-table [OPTIONS] [--] FREQUENCY_MHZ\n"
         "       veltrano-table [OPTIONS] --crystals [LIST]\n"
         "       veltrano-table --help | --version\n"
         "\n"
         "Prints the UART divisor table for an oscillator of FREQUENCY_MHZ megahertz, or the\n"
         "exact settings of a baud generator.\n"
         "\n"
         "  --pre LIST               prescalers, a comma-separated subset of " +
         PrescalerList() +
         ", or none\n"
         "                           (default 16)\n"
         "  --bits N                 width of the divisor register, 8 to 16 (default 12)\n"
         "  --decimal-separator C    decimal separator, one printable ASCII character other than\n"
         "                           a digit, +, -, e, E or the blank (default: the locale's)\n"
         "  --json                   print one JSON object instead of the table\n"
         "  --rates LIST             the baud rates, whole numbers from 1 to 33554431 separated\n"
         "                           by commas, in the order given (default: the table's 13)\n"
         "  --detail                 one line per rate and prescaler (or generator mode): the\n"
         "                           table's divisor with its exact rate, the best setting\n"
         "                           with its rate and signed error\n"
         "  --tolerance P            a setting is within when its error is below P percent,\n"
         "                           more than 0 and at most 100 (default 2)\n"
         "  --crystals [LIST]        crystals (rows, in MHz) by rates: the best setting of each;\n"
         "                           LIST separated by commas, or by semicolons where the comma\n"
         "                           is the decimal separator (default: the window's 14 presets)\n"
         "  --csv                    print the view as comma-separated values (RFC 4180)\n"
         "  --generator NAME         the settings of a baud generator instead of the table\n"
         "                           (see below); --rates, --detail, --tolerance, --crystals,\n"
         "                           --json and --csv work with every generator\n"
         "  --oversampling S, --fraction-bits K, --pre-divider P, --range MIN..MAX\n"
         "                           the generator custom: baud = f / (P*S*(I + F/2^K)), I from\n"
         "                           MIN to MAX, F below 2^K (0 at MAX); defaults 16, 0, 1,\n"
         "                           1..65535\n"
         "  -h, --help               print this text\n"
         "  --version                print the version\n"
         "  --                       ends the options, so that the frequency may begin with '-'\n"
         "\n"
         "Generators:\n" +
         GeneratorList() +
         "\n"
         "Examples:\n"
         "  veltrano-table --pre 16,8 --rates 57600,115200 --detail 16.0\n"
         "  veltrano-table --pre 16,8 --crystals 7.3728,14.7456,16.0 --rates 9600,115200\n"
         "  veltrano-table --generator stm32 --rates 115200 --detail 36.0\n"
         "  veltrano-table --generator avr-dx --crystals 16,20 --rates 9600,115200\n"
         "\n"
         "Exit status: 0 the table was printed; 1 the calculation failed; 2 the command line\n"
         "was not understood; 3 the output could not be written.\n";
}
// clang-format on

char CrystalListSeparator(TNumberFormat format) {
  return format.decimal_separator == ',' ? ';' : ',';
}

TOptions ParseCommandLine(std::span<const std::string> args) {
  TOptions options;
  std::optional<char> separator;
  std::optional<std::string> tolerance;
  std::optional<std::string> crystal_list;
  bool table_options = false;   // --pre or --bits
  bool custom_options = false;  // a parameter of --generator custom
  size_t i = 0;
  auto value_of = [&](std::string_view arg, std::string_view name) -> std::optional<std::string> {
    if (arg == name) {
      if (i + 1 >= args.size()) throw TUsageError{std::string(name) + " needs a value"};
      return args[++i];
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
      return std::string(arg.substr(name.size() + 1));
    }
    return std::nullopt;
  };
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    }
    if (arg == "--version") {
      options.version = true;
      return options;
    }
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--csv") {
      options.csv = true;
    } else if (arg == "--detail") {
      options.detail = true;
    } else if (arg == "--crystals" || arg.starts_with("--crystals=")) {
      options.crystals = true;
      if (arg.size() > 10) {
        crystal_list = std::string(arg.substr(11));
      } else if (i + 1 < args.size() && !args[i + 1].starts_with("-")) {
        crystal_list = args[++i];
      }
    } else if (auto v = value_of(arg, "--pre")) {
      if (!ParsePrescalers(*v, options.prescalers)) {
        throw TUsageError{"--pre takes prescalers from " + PrescalerList() + " or none, not '" +
                          *v + "'"};
      }
      table_options = true;
    } else if (auto v = value_of(arg, "--bits")) {
      if (!ParseBits(*v, options.divmask)) {
        throw TUsageError{"--bits takes a width from 8 to 16, not '" + *v + "'"};
      }
      table_options = true;
    } else if (auto v = value_of(arg, "--decimal-separator")) {
      char c = 0;
      if (!ParseSeparator(*v, c)) {
        throw TUsageError{
            "--decimal-separator takes one printable ASCII character other than a digit, +, -, "
            "e, E or the blank, not '" +
            *v + "'"};
      }
      separator = c;
    } else if (auto v = value_of(arg, "--rates")) {
      options.rates = ParseRates(*v);
    } else if (auto v = value_of(arg, "--tolerance")) {
      tolerance = *v;
    } else if (auto v = value_of(arg, "--generator")) {
      if (!NamedGenerator(*v, {})) {
        throw TUsageError{"--generator takes one of " + GeneratorNameList() + ", not '" + *v + "'"};
      }
      options.generator = *v;
    } else if (auto v = value_of(arg, "--oversampling")) {
      options.custom.oversampling = ParseParameter<uint32_t>("--oversampling", *v, 1, 65535);
      custom_options = true;
    } else if (auto v = value_of(arg, "--fraction-bits")) {
      options.custom.fraction_bits = ParseParameter<uint32_t>("--fraction-bits", *v, 0, 6);
      custom_options = true;
    } else if (auto v = value_of(arg, "--pre-divider")) {
      options.custom.pre_divider = ParseParameter<uint32_t>("--pre-divider", *v, 1, 65535);
      custom_options = true;
    } else if (auto v = value_of(arg, "--range")) {
      ParseRange(*v, options.custom);
      custom_options = true;
    } else {
      throw TUsageError{"unknown option '" + std::string(arg) + "'"};
    }
  }

  if (options.json && options.csv) throw TUsageError{"--json and --csv exclude each other"};
  if (options.detail && options.crystals) {
    throw TUsageError{"--detail and --crystals are two views; choose one"};
  }
  if (!options.generator.empty() && table_options) {
    throw TUsageError{"--pre and --bits choose the divisor table's columns, not a generator's"};
  }
  if (options.crystals && options.generator.empty() && options.prescalers.Count() == 0) {
    throw TUsageError{"--crystals needs at least one prescaler"};
  }
  if (custom_options && options.generator != kCustomName) {
    throw TUsageError{
        "--oversampling, --fraction-bits, --pre-divider and --range belong to --generator custom"};
  }
  if (options.generator == kCustomName) {
    if (const std::optional<std::string> problem = ModeProblem(CustomMode(options.custom))) {
      throw TUsageError{"--generator custom: " + *problem};
    }
  }
  if (tolerance && !options.detail && !options.crystals && options.generator.empty()) {
    throw TUsageError{"--tolerance applies to --detail, --crystals and --generator"};
  }

  options.format =
      separator ? TNumberFormat{.decimal_separator = *separator} : LocaleNumberFormat();
  if (tolerance) {
    const std::optional<TPercent> percent = ParsePercent(*tolerance, options.format);
    if (!percent) {
      throw TUsageError{"--tolerance takes a percentage above 0 and at most 100, not '" +
                        *tolerance + "'"};
    }
    options.tolerance = *percent;
  }
  if (options.rates.empty()) options.rates.assign(kBaudRates.begin(), kBaudRates.end());
  if (options.crystals) {
    options.crystal_list = ReadCrystals(crystal_list, options.format);
    if (i < args.size()) throw TUsageError{"unexpected argument '" + args[i] + "'"};
    return options;
  }

  if (i >= args.size()) throw TUsageError{"no frequency given"};
  options.frequency = args[i++];
  if (i < args.size()) throw TUsageError{"unexpected argument '" + args[i] + "'"};
  return options;
}

}  // namespace veltrano::cli
