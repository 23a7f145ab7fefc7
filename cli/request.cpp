#include "request.hpp"

#include <algorithm>
#include <utility>

#include "echo.hpp"
#include "option_table.hpp"
#include "veltrano/numbers/decimal.hpp"
#include "veltrano/numbers/failure.hpp"
#include "veltrano/numbers/numtext.hpp"

namespace veltrano::cli {
namespace {

// FREQUENCY_MHZ in Hz as the plain divisor table reads it, as the window
// does (FoscHz, any sign); a failure's message shows the text as Echoed does.
int32_t GivenFrequencyHz(std::string_view text, TNumberFormat format) {
  try {
    return FoscHz(text, format);
  } catch (const TFailure& failure) {
    throw TFailure(WithEchoed(failure.Message(), text));
  }
}

// FREQUENCY_MHZ in Hz as every other view reads it: a clock of at least 1 Hz.
// Throws TUsageError for ClockRefusal's texts, and GivenFrequencyHz's
// failures for any other.
int32_t GivenClockHz(std::string_view text, TNumberFormat format) {
  if (const std::optional<std::string> reason = ClockRefusal(text, format)) {
    throw TUsageError{"FREQUENCY_MHZ takes a frequency in MHz, not '" + Echoed(text) +
                      "': " + *reason};
  }
  return GivenFrequencyHz(text, format);
}

bool IsCustom(const TCommandLine& line) {
  return line.generator && line.generator->name == kCustomName;
}

// The family --generator names, custom with its parameters as read.
std::optional<TGeneratorFamily> ResolvedGenerator(const TCommandLine& line) {
  if (IsCustom(line)) return CustomFamily(line.custom);
  return line.generator;
}

// The view of a family that the command line asks for, --end aside: the
// divisor table's, a named generator's or custom's table, detail or crystal
// view.
TViewSet FamilyView(const TCommandLine& line) {
  const TViewSet family = !line.generator ? kTableViews
                          : IsCustom(line) ? kCustomViews
                                           : kNamedGeneratorViews;
  const TViewSet kind = line.crystals ? kCrystalViews
                        : line.detail ? kDetailViews
                                      : kTableView | kGeneratorView | kCustomView;
  return family & kind;
}

// The view asked for: with --end the link's, else the family's.
TViewSet ViewAsked(const TCommandLine& line) {
  if (line.ends.empty()) return FamilyView(line);
  return line.crystals ? kLinkCrystals : line.detail ? kLinkDetail : kLinkView;
}

bool Given(const TCommandLine& line, const TOptionEntry& option) {
  return line.given[static_cast<size_t>(&option - OptionTable().data())];
}

// The options that apply to exactly these views ("--pre" and "--bits" for
// the divisor table's), in the table's order.
std::vector<std::string> NamesFor(TViewSet views) {
  std::vector<std::string> names;
  for (const TOptionEntry& option : OptionTable()) {
    if (option.applies == views) names.emplace_back(option.name);
  }
  return names;
}

// Whether an option that applies to exactly these views was given.
bool GivenFor(const TCommandLine& line, TViewSet views) {
  for (const TOptionEntry& option : OptionTable()) {
    if (option.applies == views && Given(line, option)) return true;
  }
  return false;
}

// The options that choose views among these: "--end" for the link's.
std::string ChoosersOf(TViewSet views) {
  std::vector<std::string> names;
  for (const TOptionEntry& option : OptionTable()) {
    if (option.chooses_view && (option.applies & ~views) == 0) names.emplace_back(option.name);
  }
  return NamesAnd(names);
}

// "--generator ftdi-r runs from its own clock of 48 MHz".
std::string OwnClockText(const TGeneratorFamily& family) {
  return "--generator " + std::string(family.name) + " runs from its own clock of " +
         MegahertzText(family.fixed_clock) + " MHz";
}

void RefuseRest(std::span<const std::string> rest) {
  if (!rest.empty()) throw TUsageError{"unexpected argument '" + Echoed(rest[0]) + "'"};
}

// The code of --code: C alone, the text form alone, and a family whose
// registers a firmware writes.
TGeneratorRequest CodeRequest(const TCommandLine& line, const TGeneratorFamily& family,
                              int32_t fosc) {
  if (*line.code != "c") throw TUsageError{"--code takes c, not '" + Echoed(*line.code) + "'"};
  if (line.json || line.csv) throw TUsageError{"--code prints C; it takes no --json or --csv"};
  if (family.code == nullptr && family.fixed_clock != 0) {
    throw TUsageError{"--code: " + std::string(family.name) +
                      " is set by its host's driver; a firmware writes none of its registers"};
  }
  if (family.code == nullptr) {
    throw TUsageError{"--code: " + std::string(family.name) +
                      " names no vendor's registers to write"};
  }
  const std::string_view instance = line.chip != nullptr && !line.chip->code_instance.empty()
                                        ? line.chip->code_instance
                                        : family.code_instance;
  return {family, fosc, true, std::string(instance)};
}

// What --help or --version asks for.
TRequest StopRequest(const TCommandLine& line) {
  TRequest request;
  if (line.help) {
    request.view = THelpRequest{ResolvedGenerator(line), line.chip};
  } else {
    request.view = TVersionRequest{};
  }
  return request;
}

// The link's request, from the command line read up to the arguments after
// the options (`rest`).
TRequest LinkRequest(const TCommandLine& line, TRequest request, std::span<const std::string> rest) {
  if (line.ends.size() != kLinkEnds)
    throw TUsageError{"--end is given once for each of a link's " + std::to_string(kLinkEnds) +
                      " ends"};
  const TOptionEntry& generator = OptionNamed("--generator");
  if (Given(line, generator) || GivenFor(line, kTableViews) || GivenFor(line, kCustomViews)) {
    std::vector<std::string> names = {std::string(generator.name)};
    for (std::string& name : NamesFor(kTableViews)) names.push_back(std::move(name));
    names.emplace_back("the parameters of custom");
    throw TUsageError{"--end names each end's generator; " + NamesAnd(names) +
                      " do not apply to a link"};
  }
  std::vector<TLinkEndOption> ends;
  for (const std::string& end : line.ends) ends.push_back(ParseEnd(end, request.format));
  TFrameFormat frame;
  if (line.frame) {
    try {
      frame = ParseFrameFormat(*line.frame);
    } catch (const TFailure& failure) {
      throw TUsageError{"--frame: " + WithEchoed(DisplayText(failure.Message()), *line.frame)};
    }
  }
  for (const TLinkEndOption& end : ends) {
    const size_t given = end.spec.units.size();
    if (given == 0) continue;
    if (line.rates.empty() || request.rates.size() != given) {
      throw TUsageError{"--end " + std::string(end.spec.family.name) + ": register= gives " +
                        std::to_string(given) + (given == 1 ? " value" : " values") +
                        ", one per rate: give " + std::to_string(given) +
                        (given == 1 ? " rate" : " rates") + " with --rates"};
    }
  }
  // The ends whose clock FREQUENCY_MHZ or the crystals give.
  std::optional<size_t> open;
  size_t open_count = 0;
  for (size_t e = 0; e < ends.size(); ++e) {
    if (!TakesTheClock(ends[e])) continue;
    open = e;
    ++open_count;
  }
  if (line.crystals) {
    if (open_count != 1) {
      throw TUsageError{"--crystals with --end needs exactly one end without clock= and a clock "
                        "of its own: the end the crystals are for"};
    }
    std::vector<TCrystal> crystals = ReadCrystals(line.crystal_list, request.format);
    RefuseRest(rest);
    request.view = TLinkCrystalsRequest{std::move(ends), frame, *open, std::move(crystals)};
    return request;
  }
  if (open) {
    if (rest.empty()) throw TUsageError{"no frequency given for an end without clock="};
    const std::string& frequency = rest[0];
    RefuseRest(rest.subspan(1));
    for (TLinkEndOption& end : ends) {
      if (TakesTheClock(end)) end.spec.fclk = GivenClockHz(frequency, request.format);
    }
  } else {
    RefuseRest(rest);
  }
  request.view = TLinkRequest{std::move(ends), frame, line.detail};
  return request;
}

}  // namespace

TRequest ParseRequest(std::span<const std::string> args) {
  TCommandLine line;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;
    TOptionValue value;
    const TOptionEntry* option = FindOption(arg, value);
    if (option == nullptr) throw TUsageError{"unknown option '" + Echoed(arg) + "'"};
    if (!value && option->takes == TOptionTakes::kRequired) {
      if (i + 1 >= args.size()) throw TUsageError{std::string(option->name) + " needs a value"};
      value = args[++i];
    } else if (!value && option->takes == TOptionTakes::kOptionalList && i + 1 < args.size() &&
               !args[i + 1].starts_with("-")) {
      value = args[++i];
    }
    line.given.set(static_cast<size_t>(option - OptionTable().data()));
    const TOptionNext next = option->apply(line, option->name, value);
    if (next == TOptionNext::kStop) return StopRequest(line);
    if (next == TOptionNext::kEndOfOptions) {
      ++i;
      break;
    }
  }
  const std::span<const std::string> rest = args.subspan(i);

  if (line.json && line.csv) throw TUsageError{"--json and --csv exclude each other"};
  if (line.detail && line.crystals) {
    throw TUsageError{"--detail and --crystals are two views; choose one"};
  }
  const TViewSet family_view = FamilyView(line);
  if ((family_view & kGeneratorViews) != 0 && GivenFor(line, kTableViews)) {
    throw TUsageError{NamesAnd(NamesFor(kTableViews)) +
                      " choose the divisor table's columns, not a generator's"};
  }
  if (family_view == kTableCrystals && line.prescalers.Count() == 0) {
    throw TUsageError{"--crystals needs at least one prescaler"};
  }
  if ((family_view & kCustomViews) == 0 && GivenFor(line, kCustomViews)) {
    throw TUsageError{NamesAnd(NamesFor(kCustomViews)) + " belong to --generator custom"};
  }
  const std::optional<TGeneratorFamily> generator = ResolvedGenerator(line);
  if (IsCustom(line)) {
    if (const std::optional<std::string> problem = ModeProblem(generator->modes[0])) {
      throw TUsageError{"--generator custom: " + *problem};
    }
  }
  const TViewSet view = ViewAsked(line);
  const TOptionEntry& tolerance = OptionNamed("--tolerance");
  if (Given(line, tolerance) && (tolerance.applies & view) == 0) {
    throw TUsageError{std::string(tolerance.name) + " applies to " +
                      ChoosersOf(tolerance.applies)};
  }
  // --code replaces a generator's table; --clock names a chip's clock where
  // no crystals are the clocks.
  if (line.code && (view & (kGeneratorView | kCustomView)) == 0) {
    throw TUsageError{"--code prints a generator's settings as code: not with --detail, "
                      "--crystals, --end or the divisor table"};
  }
  if (line.clock && (view & (kGeneratorView | kGeneratorDetail)) == 0) {
    throw TUsageError{"--clock names a clock of the chip --generator names: not with "
                      "--crystals or --end"};
  }
  // A generator with its own clock takes neither a frequency nor crystals.
  const int32_t own_clock = generator ? generator->fixed_clock : 0;
  if (own_clock != 0 && line.crystals) {
    throw TUsageError{"--crystals chooses a clock, but " + OwnClockText(*generator)};
  }

  TRequest request;
  request.output = line.json ? TOutput::kJson : line.csv ? TOutput::kCsv : TOutput::kText;
  request.format =
      line.separator ? TNumberFormat{.decimal_separator = *line.separator} : LocaleNumberFormat();
  if (line.tolerance) {
    const std::optional<TPercent> percent = ParsePercent(*line.tolerance, request.format);
    if (!percent) {
      throw TUsageError{"--tolerance takes a percentage above 0 and at most 100, not '" +
                        Echoed(*line.tolerance) + "'"};
    }
    request.tolerance = *percent;
  }
  request.rates = line.rates;
  if (request.rates.empty()) request.rates.assign(kBaudRates.begin(), kBaudRates.end());
  if ((view & kLinkViews) != 0) return LinkRequest(line, std::move(request), rest);
  const TOptionEntry& frame = OptionNamed("--frame");
  if (Given(line, frame)) {
    throw TUsageError{std::string(frame.name) + " applies to a link (" + ChoosersOf(frame.applies) +
                      ")"};
  }
  const TTableColumns table{line.prescalers, line.divmask};
  if ((view & kCrystalViews) != 0) {
    std::vector<TCrystal> crystals = ReadCrystals(line.crystal_list, request.format);
    RefuseRest(rest);
    if (generator) {
      request.view = TGeneratorCrystalsRequest{*generator, std::move(crystals)};
    } else {
      request.view = TTableCrystalsRequest{table, std::move(crystals)};
    }
    return request;
  }

  int32_t fosc = own_clock;
  // A chip's clock by name, or its first where no frequency is given.
  const TNamedClock* named = nullptr;
  if (line.clock) {
    if (line.chip == nullptr) {
      throw TUsageError{"--clock names a clock of the chip that --generator names"};
    }
    named = FindClock(*line.chip, *line.clock);
    if (named == nullptr) {
      throw TUsageError{"--clock: " + ClockNamesText(*line.chip) + ", not '" +
                        Echoed(*line.clock) + "'"};
    }
  } else if (line.chip != nullptr && !line.chip->clocks.empty() && rest.empty()) {
    named = &line.chip->clocks.front();
  }
  if (own_clock != 0) {
    if (!rest.empty()) {
      throw TUsageError{OwnClockText(*generator) + " and takes no frequency, not '" + Echoed(rest[0]) +
                        "'"};
    }
  } else if (named != nullptr) {
    if (!rest.empty()) {
      throw TUsageError{"--clock gives the clock and takes no frequency, not '" + Echoed(rest[0]) +
                        "'"};
    }
    fosc = named->hz;
  } else {
    if (rest.empty()) throw TUsageError{"no frequency given"};
    RefuseRest(rest.subspan(1));
  }
  const bool detail = (view & kDetailViews) != 0;
  // The plain divisor table is the window's, any frequency it takes
  // included; every other view shows exact figures of a clock above 0.
  if (own_clock == 0 && named == nullptr) {
    fosc = generator || detail ? GivenClockHz(rest[0], request.format)
                               : GivenFrequencyHz(rest[0], request.format);
  }
  if (!generator) {
    request.view = detail ? TView{TTableDetailRequest{table, fosc}} : TView{TTableRequest{table, fosc}};
  } else if (line.code) {
    request.view = CodeRequest(line, *generator, fosc);
  } else {
    request.view = detail ? TView{TGeneratorDetailRequest{*generator, fosc}}
                          : TView{TGeneratorRequest{*generator, fosc}};
  }
  return request;
}

}  // namespace veltrano::cli
