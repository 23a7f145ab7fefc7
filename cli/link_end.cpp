#include "link_end.hpp"

#include <algorithm>
#include <climits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "echo.hpp"
#include "value_readers.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/link/link_check.hpp"
#include "veltrano/numbers/names.hpp"
#include "veltrano/parts/parts.hpp"
#include "veltrano/sampling/frame_timing.hpp"

namespace veltrano::cli {
namespace {

// What the register of a mode holds, for a message, on one line.
std::string RegisterRange(const TGeneratorFamily& family, size_t mode) {
  return family.search->register_range(family, mode);
}

// The keys of --end after the generator's name, each at most once.
constexpr std::string_view kEndKeys[] = {"mode",      "clock",    "setting",
                                         "register",  "tolerance", "receiver"};

// The separator of register= values, one per rate: no register text holds
// it.
constexpr char kRegisterListSeparator = ':';

// The best setting's name for setting=.
constexpr std::string_view kBestSetting = "best";

// The end of the board that `name` names: NAME its microcontroller,
// NAME:usb its bridge, NAME:SIDE a further end (TBoard::sides), any letter
// case; with the part's name as the output writes it. nullopt where none is.
std::optional<std::pair<const TBoardEnd*, std::string>> FindBoardEnd(std::string_view name) {
  if (const TBoard* board = FindBoard(name)) return {{&board->mcu, std::string(board->name)}};
  const size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const TBoard* board = FindBoard(name.substr(0, colon));
  if (board == nullptr) return std::nullopt;
  const std::string_view side = name.substr(colon + 1);
  if (SameName(side, kUsbSide.substr(1))) {
    return {{&board->usb, std::string(board->name) + std::string(kUsbSide)}};
  }
  for (const TBoardSide& other : board->sides) {
    if (SameName(side, other.side)) {
      return {{&other.end, std::string(board->name) + ":" + std::string(other.side)}};
    }
  }
  return std::nullopt;
}

// An end's tolerance= and receiver=, each refused naming the end (`who`).
uint32_t EndTolerance(std::string_view value, TNumberFormat format, const std::string& who) {
  const std::optional<uint32_t> ppm = ParsePpm(value, format);
  if (!ppm) {
    throw TUsageError{who + "tolerance takes whole ppm or a percentage with at most 4 "
                            "decimals, at most " + std::to_string(kMaxPpm) + "ppm, as 50ppm "
                            "or 0" + std::string(1, format.decimal_separator) +
                      "005%, not '" + Echoed(value) + "'"};
  }
  return *ppm;
}
TReceiverModel EndReceiver(std::string_view value, const std::string& who) {
  const TReceiverModel* model = FindReceiverModel(value);
  if (model == nullptr) {
    std::vector<std::string> models;
    for (const TReceiverModel* m : ReceiverModels()) models.emplace_back(m->name);
    throw TUsageError{who + "receiver takes one of " +
                      NameList(models, [](const std::string& m) { return m; }) + ", not '" +
                      Echoed(value) + "'" + DidYouMean(value, models)};
  }
  return *model;
}


// The hundredths of a baud of a measured rate: whole baud with at most 2
// decimals after the format's separator, at least 1 baud and at most
// INT32_MAX hundredths; nullopt otherwise.
std::optional<int32_t> ParseMeasuredRate(std::string_view text, TNumberFormat format) {
  const size_t dot = text.find(format.decimal_separator);
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (dot != std::string_view::npos && (fraction.empty() || fraction.size() > 2)) return std::nullopt;
  const std::optional<uint64_t> w = ParseWhole(whole, INT32_MAX);
  const std::optional<uint64_t> f = fraction.empty() ? std::optional<uint64_t>(0) : ParseWhole(fraction, 99);
  if (!w || !f) return std::nullopt;
  const uint64_t hundredths = *w * kMeasuredScale + *f * (fraction.size() == 1 ? 10 : 1);
  if (*w < 1 || hundredths > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(hundredths);
}

// A measured end: rate=BAUD, then tolerance= and receiver= at most.
TLinkEndOption MeasuredEnd(std::span<const std::string_view> entries, TNumberFormat format) {
  const std::string who = "--end " + std::string(kMeasuredKey) + ": ";
  const std::string_view value = entries[0].substr(kMeasuredKey.size());
  const std::optional<int32_t> hundredths = ParseMeasuredRate(value, format);
  if (!hundredths) {
    throw TUsageError{who + "takes a rate in baud, at least 1 and at most 21474836" +
                      std::string(1, format.decimal_separator) + "47 with at most 2 decimals, not '" +
                      Echoed(value) + "'"};
  }
  TLinkEndOption end;
  end.spec.family = MeasuredFamily();
  end.spec.fclk = *hundredths;
  end.clock_given = true;
  end.part = std::string(entries[0]);
  std::vector<std::string_view> seen;
  for (const std::string_view entry : entries.subspan(1)) {
    const size_t eq = entry.find('=');
    const std::string_view key = entry.substr(0, eq);
    if (eq == std::string_view::npos || (key != "tolerance" && key != "receiver")) {
      throw TUsageError{who + "a measured rate takes tolerance= and receiver= only, not '" +
                        Echoed(entry) + "'"};
    }
    if (std::find(seen.begin(), seen.end(), key) != seen.end())
      throw TUsageError{who + std::string(key) + " is given twice"};
    seen.push_back(key);
    const std::string_view v = entry.substr(eq + 1);
    if (key == "tolerance") {
      end.spec.ppm = EndTolerance(v, format, who);
    } else {
      end.spec.receiver = EndReceiver(v, who);
    }
  }
  return end;
}

}  // namespace

std::optional<size_t> DriverIndex(const TGeneratorFamily& family, std::string_view name) {
  for (size_t d = 0; d < family.drivers.size(); ++d) {
    if (SameName(family.drivers[d].name, name)) return d;
  }
  return std::nullopt;
}

std::vector<std::string> PartNames() {
  std::vector<std::string> names;
  for (const TGeneratorFamily& f : GeneratorFamilies()) names.emplace_back(f.name);
  for (const TChip& chip : Chips()) {
    // A chip of a family's name is named by that family already.
    if (FindGeneratorFamily(chip.name) == nullptr) names.emplace_back(chip.name);
  }
  for (const TBoard& board : Boards()) {
    names.emplace_back(board.name);
    names.push_back(std::string(board.name) + std::string(kUsbSide));
    for (const TBoardSide& other : board.sides) {
      names.push_back(std::string(board.name) + ":" + std::string(other.side));
    }
  }
  return names;
}

// The part of that name, nullopt where none is: a family's name first, then
// a chip's, then a board's end (FindBoardEnd), any letter case.
std::optional<TNamedPart> FindPart(std::string_view name) {
  if (const TGeneratorFamily* family = FindGeneratorFamily(name))
    return TNamedPart{family, FindChip(name), nullptr, {}, true};
  if (const TChip* chip = FindChip(name)) {
    if (const TGeneratorFamily* family = FindGeneratorFamily(chip->family))
      return TNamedPart{family, chip, nullptr, std::string(chip->name), false};
    return std::nullopt;
  }
  const auto board_end = FindBoardEnd(name);
  if (!board_end) return std::nullopt;
  const TBoardEnd& end = *board_end->first;
  const std::string& part = board_end->second;
  // A board's end that is no chip of the catalogue names no family.
  if (end.chip.empty()) return TNamedPart{nullptr, nullptr, &end, part, false};
  const TChip* chip = FindChip(end.chip);
  const TGeneratorFamily* family = chip ? FindGeneratorFamily(chip->family) : nullptr;
  if (family == nullptr) return std::nullopt;
  return TNamedPart{family, chip, &end, part, false};
}

TLinkEndOption ParseEnd(std::string_view text, TNumberFormat format) {
  const char separator = CrystalListSeparator(format);
  std::vector<std::string_view> entries;
  ForEachEntry(text, separator, [&](std::string_view entry) { entries.push_back(entry); });
  if (entries[0].size() >= kMeasuredKey.size() &&
      SameName(entries[0].substr(0, kMeasuredKey.size()), kMeasuredKey)) {
    return MeasuredEnd(entries, format);
  }
  const std::optional<TNamedPart> part = FindPart(entries[0]);
  if (!part) {
    const std::string names = NameList(
        GeneratorFamilies(), [](const TGeneratorFamily& f) { return std::string(f.name); });
    // An empty name shows only in the --end it begins.
    if (entries[0].empty()) {
      throw TUsageError{"--end '" + Echoed(text) +
                        "' begins with no generator's name; it takes one of " + names + " first"};
    }
    std::string refused = "--end takes a generator's name first, one of " + names +
                          ", or a chip's or a board's (--help lists them), not '" +
                          Echoed(entries[0]) + "'" + DidYouMean(entries[0], PartNames());
    // A name followed by entries separated by commas, where the decimal comma
    // makes the semicolon the separator.
    if (separator != ',' && FindPart(entries[0].substr(0, entries[0].find(','))))
      refused += ": with the decimal comma the entries are separated by '" +
                 std::string(1, separator) + "'";
    throw TUsageError{refused};
  }
  if (part->family == nullptr) {
    throw TUsageError{"--end " + part->name + ": no end the program knows: " +
                      std::string(part->board_end->uart)};
  }
  const TGeneratorFamily* family = part->family;
  const std::string who =
      "--end " + (part->name.empty() ? std::string(family->name) : part->name) + ": ";
  TLinkEndOption end;
  end.spec.family = *family;
  end.part = part->name;
  // The clock a chip or a board gives, and its tolerance, unless the keys
  // give others.
  const TNamedClock* named_clock = nullptr;
  if (part->board_end != nullptr && part->board_end->clock.hz != 0) {
    named_clock = &part->board_end->clock;
  } else if (part->chip != nullptr && !part->by_family && !part->chip->clocks.empty()) {
    named_clock = &part->chip->clocks.front();
  }
  bool tolerance_given = false;
  std::optional<std::string_view> register_text;
  std::optional<std::string_view> setting;
  std::vector<std::string_view> seen;
  for (size_t i = 1; i < entries.size(); ++i) {
    const std::string_view entry = entries[i];
    const size_t eq = entry.find('=');
    const std::string_view key = entry.substr(0, eq);
    if (eq == std::string_view::npos ||
        std::find(std::begin(kEndKeys), std::end(kEndKeys), key) == std::end(kEndKeys)) {
      throw TUsageError{who + "'" + Echoed(entry) + "' is not KEY=VALUE with a key of " +
                        NameList(kEndKeys, [](std::string_view k) { return std::string(k); })};
    }
    if (std::find(seen.begin(), seen.end(), key) != seen.end())
      throw TUsageError{who + std::string(key) + " is given twice"};
    seen.push_back(key);
    const std::string_view value = entry.substr(eq + 1);
    if (key == "mode") {
      const auto& modes = family->modes;
      const auto it = std::find_if(modes.begin(), modes.end(),
                                   [&](const TGeneratorMode& m) { return SameName(m.label, value); });
      if (it == modes.end()) {
        std::vector<std::string> labels;
        for (const TGeneratorMode& m : modes) labels.emplace_back(m.label);
        throw TUsageError{who + "mode takes one of " +
                          NameList(labels, [](const std::string& l) { return l; }) + ", not '" +
                          Echoed(value) + "'" + DidYouMean(value, labels)};
      }
      end.spec.mode = static_cast<size_t>(it - modes.begin());
    } else if (key == "clock") {
      if (family->fixed_clock != 0) {
        throw TUsageError{who + "it runs from its own clock of " +
                          MegahertzText(family->fixed_clock) + " MHz and takes no clock="};
      }
      const TNamedClock* chip_clock = part->chip ? FindClock(*part->chip, value) : nullptr;
      if (chip_clock != nullptr) {
        named_clock = chip_clock;
      } else {
        const std::string takes =
            part->chip && !part->chip->clocks.empty()
                ? who + "clock takes a frequency in MHz or a clock's name (" +
                      ClockNamesText(*part->chip) + ")"
                : who + "clock takes a frequency in MHz";
        end.spec.fclk = ReadClockHz(value, format, takes);
        named_clock = nullptr;
        end.clock_given = true;
      }
    } else if (key == "register") {
      register_text = value;
    } else if (key == "setting") {
      setting = value;
    } else if (key == "tolerance") {
      end.spec.ppm = EndTolerance(value, format, who);
      tolerance_given = true;
    } else {
      end.spec.receiver = EndReceiver(value, who);
    }
  }
  if (register_text && setting) {
    throw TUsageError{who + "register= gives the setting itself: it takes no setting="};
  }
  if (setting && !SameName(*setting, kBestSetting)) {
    end.spec.driver = DriverIndex(*family, *setting);
    if (!end.spec.driver) {
      std::vector<std::string> names{std::string(kBestSetting)};
      for (const TDriverRounding& d : family->drivers) names.emplace_back(d.name);
      throw TUsageError{who + "setting takes one of " +
                        NameList(names, [](const std::string& n) { return n; }) + ", not '" +
                        Echoed(*setting) + "'" + DidYouMean(*setting, names)};
    }
  } else if (!setting && !register_text && !end.spec.mode && !family->drivers.empty()) {
    // A board runs its driver (the board's, else the family's first), which
    // chooses the mode; a mode given asks for the best setting in it.
    end.spec.driver = part->board_end != nullptr ? DriverIndex(*family, part->board_end->driver)
                                                 : std::optional<size_t>(0);
  }
  if (named_clock != nullptr) {
    end.spec.fclk = named_clock->hz;
    end.clock_given = true;
    if (!tolerance_given) end.spec.ppm = named_clock->ppm;
  }
  if (register_text) {
    if (!end.spec.mode && family->modes.size() == 1) end.spec.mode = 0;
    if (!end.spec.mode) throw TUsageError{who + "a register value needs its mode (mode=)"};
    const TGeneratorMode& mode = family->modes[*end.spec.mode];
    std::string_view rest = *register_text;
    while (true) {
      const size_t cut = rest.find(kRegisterListSeparator);
      const std::string_view one = rest.substr(0, cut);
      const std::optional<uint64_t> units = ParseRegister(*family, *end.spec.mode, one);
      if (!units) {
        throw TUsageError{who + "'" + Echoed(one) + "' is no " +
                          std::string(family->register_name) + " value of " +
                          std::string(mode.label) + ": " + RegisterRange(*family, *end.spec.mode)};
      }
      end.spec.units.push_back(*units);
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
  }
  // The clock is checked once it is known; a stand-in here.
  TLinkEndSpec checked = end.spec;
  if (!end.clock_given) checked.fclk = 1;
  if (auto problem = LinkEndProblem(checked)) throw TUsageError{who + *problem};
  return end;
}

}  // namespace veltrano::cli
