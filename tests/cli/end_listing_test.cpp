// The listing of what a link's end can be (EndListingJson): one JSON line,
// every name --end takes exactly once, and the clocks and drivers an end
// runs alone as ParseEnd gives them, reviewed for a few ends by hand.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "end_listing.hpp"
#include "link_end.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/parts/parts.hpp"
#include "veltrano/test/formats.hpp"

namespace veltrano::cli {
namespace {

// How often the listing holds an end of that name.
size_t EndCount(const std::string& listing, std::string_view name) {
  const std::string needle = "{\"name\": \"" + std::string(name) + "\", \"kind\": ";
  size_t count = 0;
  for (size_t at = listing.find(needle); at != std::string::npos; at = listing.find(needle, at + 1))
    ++count;
  return count;
}

TEST(EndListing, IsOneJsonLine) {
  const std::string listing = EndListingJson();
  EXPECT_EQ(test::JsonLineProblem(listing), std::nullopt);
}

// Every name an end takes (the names "did you mean" offers) is listed once
// where --end takes it (with a receiver where it needs one) and left out
// where it names no family; a chip of a family's name is that family's end.
TEST(EndListing, ListsEveryNameEndTakesOnce) {
  const std::string listing = EndListingJson();
  std::vector<std::string> names = PartNames();
  for (const TChip& chip : Chips()) names.emplace_back(chip.name);
  size_t left_out = 0;
  for (const std::string& name : names) {
    const std::optional<TNamedPart> part = FindPart(name);
    const bool taken = part && part->family != nullptr;
    EXPECT_EQ(EndCount(listing, name), taken ? 1u : 0u) << name;
    if (!taken) ++left_out;
  }
  // The boards with native USB name no bridge.
  EXPECT_GT(left_out, 0u);
}

// An end's object: its kind, its clocks, the clock it runs from alone and
// its driver, as ParseEnd reads it: a board's crystal and driver, a
// bridge's, a chip's first clock, a family of a chip's name with the chip's
// clocks but the link's frequency, a bridge of a family with a clock of its
// own, a family that needs a receiver model.
TEST(EndListing, GivesAnEndsClockAndDriverAsEndReadsIt) {
  const std::string listing = EndListingJson();
  const char* const kReviewed[] = {
      R"j({"name": "due", "kind": "board", "family": "sam3x-uart", "title": "Arduino Due, programming port: SAM3X8E UART, ATmega16U2 as bridge", "uart": "UART (PA8/PA9), Serial", "clocks": [{"name": "mck", "hz": 84000000, "ppm": 0}], "clock": {"name": "mck", "hz": 84000000, "ppm": 0}, "driver": "ArduinoCore-sam"})j",
      R"j({"name": "due:usb", "kind": "bridge", "family": "avr", "title": "Arduino Due, programming port: SAM3X8E UART, ATmega16U2 as bridge", "uart": "USART1", "clocks": [], "clock": {"name": "crystal", "hz": 16000000, "ppm": 0}, "driver": "Due-usbserial"})j",
      R"j({"name": "stm32f103", "kind": "chip", "family": "stm32f1", "title": "STM32F103x8/xB, USART1 (APB2) and USART2/3 (APB1)", "uart": "", "clocks": [{"name": "apb2", "hz": 72000000, "ppm": 0}, {"name": "apb1", "hz": 36000000, "ppm": 0}, {"name": "hsi", "hz": 8000000, "ppm": 25000}], "clock": {"name": "apb2", "hz": 72000000, "ppm": 0}, "driver": "HAL-F1"})j",
      R"j({"name": "esp32", "kind": "family", "family": "esp32", "title": "ESP32 UART: CLKDIV, 20-bit whole part and 4-bit fraction", "uart": "", "clocks": [{"name": "apb", "hz": 80000000, "ppm": 0}, {"name": "ref_tick", "hz": 1000000, "ppm": 0}, {"name": "rc_fast", "hz": 8500000, "ppm": 70000}], "clock": null, "driver": "ESP-IDF"})j",
      R"j({"name": "nano:usb", "kind": "bridge", "family": "ftdi-r", "title": "Arduino Nano with the FT232RL: ATmega328P", "uart": "FT232RL", "clocks": [], "clock": null, "driver": "ftdi_sio"})j",
      R"j("name": "msp430-eusci", "kind": "family", "family": "msp430-eusci",)j",
  };
  for (const char* reviewed : kReviewed) EXPECT_NE(listing.find(reviewed), std::string::npos) << reviewed;
}

// A family's modes, drivers and receivers in the registry's order, each
// receiver once; a measured end's key and a list's separators; the frame's
// choices as --frame reads them.
TEST(EndListing, GivesFamiliesListSeparatorsAndTheFrame) {
  const std::string listing = EndListingJson();
  EXPECT_NE(listing.find(R"j({"name": "stm32", "title": "STM32 USART: BRR, 12-bit mantissa and 4- or 3-bit fraction", "register": "BRR", "clock_hz": 0, "modes": ["OVER8=0", "OVER8=1"], "drivers": ["HAL-F4", "HAL", "LL"], "receivers": ["stm32-over16", "stm32-over8"]})j"),
            std::string::npos);
  EXPECT_NE(listing.find(R"j("name": "cp2102", "title": )j"), std::string::npos);
  EXPECT_NE(listing.find(R"j("measured": "rate=", "list_separator": {"comma": ";", "other": ","}, "frame": {"data_bits": [5, 6, 7, 8, 9], "parity": ["N", "E", "O"], "stop_bits": ["1", "1.5", "2"]}})j"),
            std::string::npos);
}

}  // namespace
}  // namespace veltrano::cli
