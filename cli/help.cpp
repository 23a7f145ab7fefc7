#include "help.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "option_table.hpp"
#include "value_readers.hpp"

namespace veltrano::cli {
namespace {

// The options' descriptions begin in this column of the usage.
constexpr size_t kHelpColumn = 27;

// One line per generator for the usage: its name and what it covers.
std::string GeneratorList() {
  std::string list;
  // The titles start two columns after the longest name.
  size_t column = 0;
  for (const TGeneratorName& name : GeneratorNames()) column = std::max(column, name.name.size());
  column += 4;
  for (const TGeneratorName& name : GeneratorNames()) {
    std::string line = "  " + std::string(name.name);
    line.append(column - line.size(), ' ');
    list += line + std::string(name.title) + "\n";
  }
  return list;
}

// Names in lines of at most 79 columns, each line indented by two.
std::string NameLines(const std::vector<std::string>& names) {
  std::string text;
  std::string line = " ";
  for (const std::string& name : names) {
    if (line.size() + 1 + name.size() > 79) {
      text.append(line).push_back('\n');
      line.assign(1, ' ');
    }
    line.push_back(' ');
    line.append(name);
  }
  if (line.size() > 1) text.append(line).push_back('\n');
  return text;
}

// The chips and the boards the ends and --generator name.
std::string PartLists() {
  std::vector<std::string> chips;
  for (const TChip& chip : Chips()) chips.emplace_back(chip.name);
  std::vector<std::string> boards;
  std::vector<std::string> sides;
  for (const TBoard& board : Boards()) {
    boards.emplace_back(board.name);
    for (const TBoardSide& other : board.sides) {
      sides.push_back(std::string(board.name).append(":").append(other.side));
    }
  }
  return "Chips (--generator CHIP [--clock NAME], --end CHIP[,clock=NAME]):\n" + NameLines(chips) +
         "\nBoards (--end BOARD for its microcontroller, --end BOARD:usb for its USB bridge):\n" +
         NameLines(boards) + "\nBoards' further UARTs (--end BOARD:SIDE):\n" + NameLines(sides);
}

// "--pre LIST", "--crystals [LIST]", "-h, --help".
std::string UsageName(const TOptionEntry& option) {
  std::string text;
  if (!option.alias.empty()) text.append(option.alias).append(", ");
  text.append(option.name);
  if (option.takes == TOptionTakes::kRequired) text.append(" ").append(option.metavar);
  if (option.takes == TOptionTakes::kOptionalList) {
    text.append(" [").append(option.metavar).append("]");
  }
  return text;
}

}  // namespace

std::string Usage() {
  std::string options;
  std::string names;
  for (const TOptionEntry& option : OptionTable()) {
    if (!names.empty()) names += ", ";
    names += UsageName(option);
    if (option.help == nullptr) continue;
    std::string line = "  " + names;
    line += line.size() < kHelpColumn ? std::string(kHelpColumn - line.size(), ' ')
                                      : "\n" + std::string(kHelpColumn, ' ');
    for (const char c : option.help()) {
      line += c;
      if (c == '\n') line += std::string(kHelpColumn, ' ');
    }
    options += line + "\n";
    names.clear();
  }
  return "usage: veltrano-table [OPTIONS] [--] FREQUENCY_MHZ\n"
         "       veltrano-table [OPTIONS] --crystals [LIST]\n"
         "       veltrano-table [OPTIONS] --end SPEC --end SPEC [FREQUENCY_MHZ]\n"
         "       veltrano-table --help | --version\n"
         "\n"
         "Prints the UART divisor table for an oscillator of FREQUENCY_MHZ megahertz, the\n"
         "exact settings of a baud generator, or whether a link between two ends works.\n"
         "\n" +
         options +
         "\n"
         "Generators:\n" +
         GeneratorList() + "\n" + PartLists() +
         "\n"
         "Examples:\n"
         "  veltrano-table --pre 16,8 --rates 57600,115200 --detail 16.0\n"
         "  veltrano-table --pre 16,8 --crystals 7.3728,14.7456,16.0 --rates 9600,115200\n"
         "  veltrano-table --generator stm32 --rates 115200 --detail 36.0\n"
         "  veltrano-table --generator avr-dx --crystals 16,20 --rates 9600,115200\n"
         "  veltrano-table --end avr,mode=U2X=1 --end stm32,clock=72 --frame 8E1 16\n"
         "\n"
         "Exit status: 0 the table was printed; 1 the calculation failed; 2 the command line\n"
         "was not understood; 3 the output could not be written.\n";
}

std::string GeneratorHelp(const TGeneratorFamily& family) {
  std::string text = "Generator " + std::string(family.name) + ": " + std::string(family.title) +
                     "\n\nRegister " + std::string(family.register_name) + ". ";
  // A mode's label, its description from the 18th column.
  const auto mode_line = [](const TGeneratorMode& mode) {
    std::string line = "  " + std::string(mode.label);
    line.append(line.size() < 18 ? 18 - line.size() : 1, ' ');
    return line;
  };
  const TGeneratorSearch& search = *family.search;
  text += std::string(search.rule) + ":\n";
  for (size_t m = 0; m < family.modes.size(); ++m) {
    text += mode_line(family.modes[m]);
    const std::vector<std::string> lines = search.describe(family, m);
    for (size_t i = 0; i < lines.size(); ++i) {
      text += (i == 0 ? "" : "\n" + std::string(18, ' ')) + lines[i];
    }
    text += "\n";
  }
  if (family.drivers.size() == 1 && family.drivers[0].version.empty()) {
    text += "\nWith --detail, the setting that " + std::string(family.drivers[0].name) +
            " programs stands beside the best one.\n";
  } else if (!family.drivers.empty()) {
    text += family.drivers.size() == 1
                ? "\nWith --detail, the setting that this driver programs stands beside\n"
                  "the best one:\n"
                : "\nWith --detail, the settings that these drivers program stand beside\n"
                  "the best one:\n";
    for (const TDriverRounding& driver : family.drivers) {
      std::string line = "  " + std::string(driver.name);
      line.append(line.size() < 20 ? 20 - line.size() : 1, ' ');
      text += line + std::string(driver.version) + "\n";
    }
  }
  if (family.fixed_clock != 0) {
    text += "\nIt runs from its own clock of " + MegahertzText(family.fixed_clock) +
            " MHz: give no frequency, and no --crystals.\n";
  }
  if (!family.manual.empty()) {
    // The manual's words in lines of at most 79 columns.
    text += "\nChecked against:\n";
    std::string line = " ";
    std::string_view words = family.manual;
    while (!words.empty()) {
      const size_t end = std::min(words.find(' '), words.size());
      if (line.size() > 1 && line.size() + 1 + end > 79) {
        text += line + "\n";
        line = " ";
      }
      line += " ";
      line += words.substr(0, end);
      words.remove_prefix(std::min(end + 1, words.size()));
    }
    text += line + "\n";
  }
  return text;
}

std::string UsageHint() {
  return "Try 'veltrano-table --help' for more information.";
}

}  // namespace veltrano::cli

namespace veltrano::cli {

std::string ChipHelp(const TChip& chip, const TGeneratorFamily& family) {
  std::string text = "Chip " + std::string(chip.name) + ": " + std::string(chip.title) + "\n";
  if (chip.clocks.empty()) {
    text += "\nIts UART runs from the generator's own clock.\n";
  } else {
    text += "\nClocks of its UART (--clock NAME, --end " + std::string(chip.name) +
            ",clock=NAME), the first by default:\n";
    for (const TNamedClock& clock : chip.clocks) {
      std::string line = "  " + std::string(clock.name);
      line.append(line.size() < 12 ? 12 - line.size() : 1, ' ');
      line += MegahertzText(clock.hz) + " MHz";
      if (clock.ppm != 0) line += ", +/-" + std::to_string(clock.ppm) + " ppm";
      text += line + "\n";
      if (!clock.accuracy.empty()) text += "              " + std::string(clock.accuracy) + "\n";
    }
  }
  text += "\nSource: " + std::string(chip.source) + "\n\n";
  return text + GeneratorHelp(family);
}

}  // namespace veltrano::cli
