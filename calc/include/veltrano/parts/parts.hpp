// The parts people name: chips by their part names and development boards
// by theirs, each with the document it was taken from. A chip names its
// UART's generator family and the clocks its UART may run from, each
// oscillator with the accuracy its datasheet gives; a board names the two
// ends of its own USB serial link: its microcontroller's UART and the USB
// bridge wired to it, each with its clock, that clock's tolerance and the
// driver that programs it. Each chip and board is one entry in its
// vendor's file under src/parts/.
//   FindChip("STM32F103")->family            -> "stm32f1"
//   FindClock(*FindChip("stm32f103"), "hsi")  -> 8 MHz, 25000 ppm
//   FindBoard("uno")->usb.chip               -> "atmega16u2"
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace veltrano {

// A clock that a chip's UART may run from, by the name users type: a bus
// clock at its usual setting or an oscillator.
struct TNamedClock {
  // Lower case: "apb2", "hsi", "rc8m", "crystal".
  std::string_view name = {};
  // Its nominal frequency in Hz, 1 or more.
  int32_t hz = 0;
  // How far it may be off its nominal frequency, either way, in ppm: for an
  // oscillator the largest deviation its source gives over the part's whole
  // temperature and voltage range, as factory calibrated; 0 for a clock
  // derived from another (a bus clock takes its oscillator's, which the
  // user gives with tolerance=) and where the source gives no figure
  // (accuracy says so).
  uint32_t ppm = 0;
  // The source's figures and where they are, on one line: "±1 % at 25 °C,
  // −2 % to +2.5 % from −40 to 105 °C (DS5319 rev 18, table 24)".
  std::string_view accuracy = {};
};

// A microcontroller or a USB bridge (a part group where its members share
// their UART's generator and clocks).
struct TChip {
  // Lower case, as users type it: "atmega328p", "stm32f103", "esp32".
  std::string_view name = {};
  // The parts it covers, one line.
  std::string_view title = {};
  // The generator family of its UART (baud_generators.hpp), the family's
  // name.
  std::string_view family = {};
  // The clocks its UART may run from, the usual one first; empty for a
  // family that runs from a clock of its own (a USB bridge) and where none
  // was found (the user gives the frequency).
  std::vector<TNamedClock> clocks = {};
  // What "{n}" stands for in its family's code (TCodeLine): its first
  // UART's instance ("0" for the ATmega328P's USART0, "1" for the 16U2's
  // USART1); empty: the family's code_instance.
  std::string_view code_instance = {};
  // The name of its family's driver that a firmware calls to set a rate
  // (the chip's SDK), whose call (TDriverRounding::code_call) --code c
  // prints; empty where a firmware writes the registers itself.
  std::string_view sdk = {};
  // The document and section the generator and the clocks were taken from.
  std::string_view source = {};
};

// One end of a board's own serial link.
struct TBoardEnd {
  // The chip's name (Chips()); empty where the end is no chip of the
  // catalogue (a board with native USB and no bridge, or a bridge whose
  // rate setting was not found): `uart` says which.
  std::string_view chip = {};
  // The UART and pins of the chip on the link, one line: "USART0 (PD0/PD1)".
  std::string_view uart = {};
  // The clock its UART runs from on this board and that clock's tolerance
  // (the board's crystal or resonator); hz 0 where the chip's family runs
  // from its own clock, or where the clock was not found (then the user
  // gives it).
  TNamedClock clock = {};
  // The name of the family's driver that programs it on this board (the
  // board's core library or the host's driver); empty: none is known, the
  // best setting.
  std::string_view driver = {};
};

// A further end of a board, named after the board's name and a colon
// (--end NAME:SIDE): another UART of its processor.
struct TBoardSide {
  // Lower case, not "usb": "pl011".
  std::string_view side = {};
  TBoardEnd end = {};
};

struct TBoard {
  // Lower case, as users type it: "uno", "due", "esp32-devkitc".
  std::string_view name = {};
  std::string_view title = {};
  // The microcontroller's end (--end NAME) and the USB bridge's end (--end
  // NAME:usb).
  TBoardEnd mcu = {};
  TBoardEnd usb = {};
  // Its further ends (--end NAME:SIDE), each side once; empty for most.
  std::vector<TBoardSide> sides = {};
  // The schematic or board documentation the ends were taken from.
  std::string_view source = {};
};

// Every chip and every board, in a fixed order (by vendor, as the files
// give them).
std::span<const TChip> Chips();
std::span<const TBoard> Boards();

// The chip or board of that name in any letter case (SameName), or nullptr.
const TChip* FindChip(std::string_view name);
const TBoard* FindBoard(std::string_view name);

// The chip's clock of that name in any letter case, or nullptr.
const TNamedClock* FindClock(const TChip& chip, std::string_view name);

}  // namespace veltrano
