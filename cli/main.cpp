// veltrano-table: the divisor table in a terminal.
//
//   veltrano-table [--pre LIST] [--bits N] [--decimal-separator C] [--json] [--] FREQUENCY_MHZ
//   veltrano-table --help | --version
//
// Exit codes: 0 the table was printed; 1 the calculation failed (its message
// on standard error); 2 the command line was not understood; 3 the output
// could not be written (the cause on standard error).
//
// The messages on standard error echo the user's arguments, which must not
// drive the terminal: their control bytes are escaped, and the only control
// bytes written there are the line breaks that end the lines.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "stream_output.hpp"
#include "table_printer.hpp"
#include "veltrano/divisor_table.hpp"
#include "veltrano/failure.hpp"
#include "veltrano/number_format.hpp"
#include "veltrano/version.hpp"

namespace {

constexpr const char* kUsage =
    "usage: veltrano-table [--pre LIST] [--bits N] [--decimal-separator C] [--json] [--] "
    "FREQUENCY_MHZ\n"
    "       veltrano-table --help | --version\n"
    "\n"
    "Prints the UART divisor table for an oscillator of FREQUENCY_MHZ megahertz.\n"
    "\n"
    "  --pre LIST               prescalers, a comma-separated subset of 64,16,8,4, or none\n"
    "                           (default 16)\n"
    "  --bits N                 width of the divisor register, 8 to 16 (default 12)\n"
    "  --decimal-separator C    decimal separator, one printable ASCII character other than\n"
    "                           a digit, +, -, e, E or the blank (default: the locale's)\n"
    "  --json                   print one JSON object instead of the table\n"
    "  -h, --help               print this text\n"
    "  --version                print the version\n"
    "  --                       ends the options, so that the frequency may begin with '-'\n"
    "\n"
    "Exit status: 0 the table was printed; 1 the calculation failed; 2 the command line\n"
    "was not understood; 3 the output could not be written.\n";

enum EExitCode { kPrinted = 0, kCalculationFailed = 1, kUsageError = 2, kWriteFailed = 3 };

struct TOptions {
  bool version = false;
  veltrano::TPrescalerSet prescalers{.pre16 = true};
  veltrano::TDivisorMask divmask;
  std::optional<char> separator;
  bool json = false;
  std::string frequency;
};

struct TUsageError {
  std::string reason;
};

bool ParsePrescalers(std::string_view list, veltrano::TPrescalerSet& prescalers) {
  prescalers = {};
  if (list == "none") return true;
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    if (item == "64") {
      prescalers.pre64 = true;
    } else if (item == "16") {
      prescalers.pre16 = true;
    } else if (item == "8") {
      prescalers.pre8 = true;
    } else if (item == "4") {
      prescalers.pre4 = true;
    } else {
      return false;
    }
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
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

bool ParseBits(std::string_view text, veltrano::TDivisorMask& divmask) {
  if (text.empty() || text.size() > 2) return false;
  int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  const std::optional<veltrano::TDivisorMask> mask = veltrano::TDivisorMask::ForBits(value);
  if (!mask) return false;
  divmask = *mask;
  return true;
}

// Returns nullopt for --help; for --version, options with version set.
std::optional<TOptions> ParseCommandLine(int argc, char** argv) {
  TOptions options;
  int i = 1;
  auto value_of = [&](std::string_view arg, std::string_view name) -> std::optional<std::string> {
    if (arg == name) {
      if (i + 1 >= argc) throw TUsageError{std::string(name) + " needs a value"};
      return std::string(argv[++i]);
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
      return std::string(arg.substr(name.size() + 1));
    }
    return std::nullopt;
  };
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--help" || arg == "-h") return std::nullopt;
    if (arg == "--version") {
      options.version = true;
      return options;
    }
    if (arg == "--json") {
      options.json = true;
    } else if (auto v = value_of(arg, "--pre")) {
      if (!ParsePrescalers(*v, options.prescalers)) {
        throw TUsageError{"--pre takes prescalers from 64,16,8,4 or none, not '" + *v + "'"};
      }
    } else if (auto v = value_of(arg, "--bits")) {
      if (!ParseBits(*v, options.divmask)) {
        throw TUsageError{"--bits takes a width from 8 to 16, not '" + *v + "'"};
      }
    } else if (auto v = value_of(arg, "--decimal-separator")) {
      char separator = 0;
      if (!ParseSeparator(*v, separator)) {
        throw TUsageError{
            "--decimal-separator takes one printable ASCII character other than a digit, +, -, "
            "e, E or the blank, not '" +
            *v + "'"};
      }
      options.separator = separator;
    } else {
      throw TUsageError{"unknown option '" + std::string(arg) + "'"};
    }
  }
  if (i >= argc) throw TUsageError{"no frequency given"};
  options.frequency = argv[i++];
  if (i < argc) throw TUsageError{"unexpected argument '" + std::string(argv[i]) + "'"};
  return options;
}

// Writes the text to standard output; a failure is reported as what could not
// be written and why.
int Print(std::string_view text, const char* what) {
  const int error = veltrano::WriteAndClose(stdout, text);
  if (error == 0) return kPrinted;
  veltrano::WriteErrorLine(std::string("veltrano-table: cannot write ") + what + ": " +
                           std::strerror(error));
  return kWriteFailed;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // Beyond a file-size limit a write must fail (EFBIG) and be reported, not
  // end the program silently.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  std::optional<TOptions> options;
  try {
    options = ParseCommandLine(argc, argv);
  } catch (const TUsageError& error) {
    veltrano::WriteErrorLine("veltrano-table: " + error.reason);
    std::fputs("\n", stderr);
    std::fputs(kUsage, stderr);
    return kUsageError;
  }
  if (!options) return Print(kUsage, "the help text");
  if (options->version) {
    return Print(std::string("veltrano-table ") + veltrano::kVersion + "\n", "the version");
  }

  const veltrano::TNumberFormat format =
      options->separator ? veltrano::TNumberFormat{.decimal_separator = *options->separator}
                         : veltrano::LocaleNumberFormat();

  veltrano::TTextGrid grid;
  veltrano::TDivisorTable table;
  table.divmask = options->divmask;
  try {
    table.Compute(grid, options->prescalers, options->frequency, format);
  } catch (const veltrano::TFailure& failure) {
    veltrano::WriteErrorLine(veltrano::DisplayText(failure.Message()));
    return kCalculationFailed;
  }
  return Print(options->json ? veltrano::TableJson(table, grid) : veltrano::TableText(grid),
               "the table");
}
