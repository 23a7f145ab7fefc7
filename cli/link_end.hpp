// One end of veltrano-table's link view as --end gives it:
// NAME[,KEY=VALUE]..., a family of GeneratorFamilies() and its keys mode,
// clock, setting, register, tolerance and receiver, each at most once, the
// entries separated as a --crystals list is (CrystalListSeparator). An end
// runs its family's first driver, which chooses the mode, unless setting=
// names another or "best", mode= asks for the best setting in that mode, or
// register= gives the settings, one per rate, separated by ':'.
//   --end avr,mode=U2X=1   --end stm32,clock=72,tolerance=50ppm
//   --end avr,setting=Arduino-usbserial   --end avr,mode=U2X=1,register=16:8
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/numbers/number_format.hpp"
#include "veltrano/parts/parts.hpp"
#include "veltrano/records/link_records.hpp"

namespace veltrano::cli {

// One end of the link view as --end gives it: the end, and whether its
// clock was given (clock=); an end without one runs at FREQUENCY, or at each
// crystal of the crystal view, unless its family has a clock of its own.
struct TLinkEndOption {
  TLinkEndSpec spec;
  bool clock_given = false;
  // The chip or board end the end was named by ("stm32f103", "uno:usb");
  // empty where it was named by its family.
  std::string part;
};

// The number of ends --end gives to a link.
inline constexpr size_t kLinkEnds = 2;

// Whether the end takes its clock from FREQUENCY_MHZ or the crystals: no
// clock= and no clock of its family's own.
inline bool TakesTheClock(const TLinkEndOption& end) {
  return !end.clock_given && end.spec.family.fixed_clock == 0;
}

// The index of the family's driver of that name in any letter case
// (setting=, a board's driver, a chip's SDK), nullopt where it has none.
std::optional<size_t> DriverIndex(const TGeneratorFamily& family, std::string_view name);

// The first entry of a measured end, in any letter case: "rate=43087.5".
inline constexpr std::string_view kMeasuredKey = "rate=";

// What a board's name ends with to name its USB bridge's end.
inline constexpr std::string_view kUsbSide = ":usb";

// The part an end's name names: a family, a chip (with its family) or one
// end of a board (with its chip and family; neither where that end is no
// chip of the catalogue).
struct TNamedPart {
  const TGeneratorFamily* family = nullptr;
  const TChip* chip = nullptr;
  const TBoardEnd* board_end = nullptr;
  // As the output names the part: "stm32f103", "uno:usb"; empty for a
  // family.
  std::string name;
  // Named by its family's name; a chip of that name (esp32, cp2102) lends
  // its clocks' names to clock= but no clock of its own by default.
  bool by_family = false;
};

// Every name an end's first entry takes, each once, in order: the families,
// the chips (but those of a family's name), then each board, its bridge
// (NAME:usb) and its further ends (NAME:SIDE). "Did you mean" and the
// page's listing read it.
std::vector<std::string> PartNames();

// The part of that name, nullopt where none is: a family's name first, then
// a chip's, then a board's (NAME for its microcontroller, NAME:usb for its
// bridge, NAME:SIDE a further end of it), any letter case.
std::optional<TNamedPart> FindPart(std::string_view name);

// The end that --end `text` gives. Throws TUsageError naming the entry it
// does not take; an end's clock, where not given, is checked once it is
// known.
TLinkEndOption ParseEnd(std::string_view text, TNumberFormat format);

}  // namespace veltrano::cli
