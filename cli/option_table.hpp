// veltrano-table's options, one entry each: how it is written, what it
// takes, the views it applies to, what reading it records and its line of
// the usage. The table drives the reading of the arguments, the refusals of
// an option given for a view it does not apply to, the usage text, the word
// lists that the tests hold the shell completion and the fuzz target to, and
// the page's choice of the fields it shows (ViewsText).
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/parts/parts.hpp"
#include "veltrano/table/divisor_table.hpp"

namespace veltrano::cli {

// The views a command line may ask for, one bit each, so that an option
// states the set it applies to: the divisor table, a named generator and the
// generator custom, each as its table, its detail and its crystal view, and
// the link, its detail and its crystal view.
using TViewSet = uint32_t;
inline constexpr TViewSet kTableView = 1u << 0;
inline constexpr TViewSet kTableDetail = 1u << 1;
inline constexpr TViewSet kTableCrystals = 1u << 2;
inline constexpr TViewSet kGeneratorView = 1u << 3;
inline constexpr TViewSet kGeneratorDetail = 1u << 4;
inline constexpr TViewSet kGeneratorCrystals = 1u << 5;
inline constexpr TViewSet kCustomView = 1u << 6;
inline constexpr TViewSet kCustomDetail = 1u << 7;
inline constexpr TViewSet kCustomCrystals = 1u << 8;
inline constexpr TViewSet kLinkView = 1u << 9;
inline constexpr TViewSet kLinkCrystals = 1u << 10;
inline constexpr TViewSet kLinkDetail = 1u << 11;

inline constexpr TViewSet kTableViews = kTableView | kTableDetail | kTableCrystals;
inline constexpr TViewSet kNamedGeneratorViews =
    kGeneratorView | kGeneratorDetail | kGeneratorCrystals;
inline constexpr TViewSet kCustomViews = kCustomView | kCustomDetail | kCustomCrystals;
inline constexpr TViewSet kGeneratorViews = kNamedGeneratorViews | kCustomViews;
inline constexpr TViewSet kLinkViews = kLinkView | kLinkDetail | kLinkCrystals;
inline constexpr TViewSet kDetailViews =
    kTableDetail | kGeneratorDetail | kCustomDetail | kLinkDetail;
inline constexpr TViewSet kCrystalViews =
    kTableCrystals | kGeneratorCrystals | kCustomCrystals | kLinkCrystals;
inline constexpr TViewSet kEveryView = kTableViews | kGeneratorViews | kLinkViews;

// A view's name for the page: "table", "table-detail", "table-crystals",
// "generator", ..., "custom-crystals", "link", "link-detail", "link-crystals".
struct TViewName {
  TViewSet view;
  std::string_view name;
};
std::span<const TViewName> ViewNames();

// What an option takes after its name.
enum class TOptionTakes {
  kNone,          // --json; --json=x is an unknown option
  kRequired,      // --pre LIST or --pre=LIST: the next argument, whatever it is
  kOptionalList,  // --crystals [LIST]: --crystals=LIST, or the next argument
                  // unless it begins with '-'
};

// What reading the arguments does after an option.
enum class TOptionNext {
  kNextArgument,
  kStop,          // --help, --version: the arguments after it are not read
  kEndOfOptions,  // --: the next argument is the frequency
};

// The largest pre-divider and oversampling that --generator custom takes
// (the smallest is 1); their product is further bound by ModeProblem.
inline constexpr uint32_t kMaxCustomFactor = 65535;

// The tolerance without --tolerance, TPercent's default, which the usage
// prints as a whole percentage.
inline constexpr TPercent kDefaultTolerance{};
static_assert(kDefaultTolerance.den == 1);

// What the options record as they are read, each value checked alone; the
// request (request.hpp) checks them against each other.
struct TCommandLine {
  // Which entries of OptionTable() were given, by index.
  std::bitset<32> given;
  bool help = false;
  bool version = false;
  TPrescalerSet prescalers = TPrescalerSet::Of({16});
  TDivisorMask divmask;
  std::optional<char> separator;
  bool json = false;
  bool csv = false;
  bool detail = false;
  // Empty: the table's own thirteen.
  std::vector<int32_t> rates;
  std::optional<std::string> tolerance;
  bool crystals = false;
  std::optional<std::string> crystal_list;
  // The family --generator names, resolved where it is read; for custom its
  // parameters are those of `custom` once every option is read.
  std::optional<TGeneratorFamily> generator;
  // The chip --generator names where it names one (its family is
  // `generator`), and the chip's clock --clock names.
  const TChip* chip = nullptr;
  std::optional<std::string> clock;
  // --code's language, as given.
  std::optional<std::string> code;
  TCustomParameters custom;
  std::vector<std::string> ends;  // --end, as given
  std::optional<std::string> frame;
};

// An option's value as given, nullopt where none was given.
using TOptionValue = std::optional<std::string_view>;

// One option of veltrano-table.
struct TOptionEntry {
  // As typed, whole: "--pre". No abbreviation is read.
  std::string_view name;
  // A short form, "-h"; empty where there is none.
  std::string_view alias = {};
  TOptionTakes takes = TOptionTakes::kNone;
  // The value's name in the usage: "LIST".
  std::string_view metavar = {};
  // The views the option applies to; given for another, it is refused.
  TViewSet applies = kEveryView;
  // Whether giving it chooses the views it applies to (--detail,
  // --crystals, --generator, --end), so that messages name it for them.
  bool chooses_view = false;
  // Records the option and its value in the command line; name is the
  // option's name for messages. Throws TUsageError for a value it does not
  // take.
  TOptionNext (*apply)(TCommandLine& line, std::string_view name, TOptionValue value) = nullptr;
  // The usage's description, lines separated by '\n', without indentation,
  // written when the usage is (its defaults and limits come from their
  // constants). nullptr: the option is listed on the usage line of the next
  // one and shares its description.
  std::string (*help)() = nullptr;
};

// Every option in the usage's order.
std::span<const TOptionEntry> OptionTable();

// The entry of that name; the name is one of the table's.
const TOptionEntry& OptionNamed(std::string_view name);

// The option that the argument names, and its joined value (--pre=16);
// nullptr for none.
const TOptionEntry* FindOption(std::string_view arg, TOptionValue& joined);

// One line per option for the page: the option's name, a tab, and the names
// of the views it applies to (ViewNames) separated by blanks:
//   "--pre\ttable table-detail table-crystals\n--bits\t...\n"
std::string ViewsText();

}  // namespace veltrano::cli
