// The catalogue of chips and boards holds together: every name is one
// part's, every chip's generator is a family, every board's end is a chip
// (or says why it is none), with no clock where its family has its own,
// every driver a board names is its family's, every chip's SDK a driver of
// its family with a call, and every tolerance is one the link check takes.
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/link/link_check.hpp"
#include "veltrano/parts/parts.hpp"

namespace veltrano {
namespace {

bool LowerCase(std::string_view name) {
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') return false;
  }
  return !name.empty();
}

void ExpectClock(const TNamedClock& clock, const std::string& where) {
  EXPECT_TRUE(LowerCase(clock.name)) << where;
  EXPECT_GE(clock.hz, 1) << where;
  EXPECT_LE(clock.ppm, kMaxPpm) << where;
  // An oscillator's tolerance comes with its source's figures.
  if (clock.ppm != 0) {
    EXPECT_FALSE(clock.accuracy.empty()) << where;
  }
}

TEST(Parts, ChipsNameAFamilyAndTheirClocks) {
  ASSERT_FALSE(Chips().empty());
  std::set<std::string_view> names;
  for (const TChip& chip : Chips()) {
    const std::string where(chip.name);
    EXPECT_TRUE(LowerCase(chip.name)) << where;
    EXPECT_TRUE(names.insert(chip.name).second) << where << " twice";
    EXPECT_FALSE(chip.source.empty()) << where;
    const TGeneratorFamily* family = FindGeneratorFamily(chip.family);
    ASSERT_NE(family, nullptr) << where << ": no family " << chip.family;
    // A chip's SDK is a driver of its family that a firmware calls.
    if (!chip.sdk.empty()) {
      const TDriverRounding* sdk = nullptr;
      for (const TDriverRounding& driver : family->drivers) {
        if (driver.name == chip.sdk) sdk = &driver;
      }
      ASSERT_NE(sdk, nullptr) << where << ": " << family->name << " has no driver " << chip.sdk;
      EXPECT_FALSE(sdk->code_call.empty()) << where;
    }
    // A chip that shares a family's name is that family's.
    if (const TGeneratorFamily* same = FindGeneratorFamily(chip.name)) {
      EXPECT_EQ(same, family) << where;
    }
    // A bridge runs from its own clock and names none.
    if (family->fixed_clock != 0) {
      EXPECT_TRUE(chip.clocks.empty()) << where;
    }
    std::set<std::string_view> clocks;
    for (const TNamedClock& clock : chip.clocks) {
      ExpectClock(clock, where + " " + std::string(clock.name));
      EXPECT_TRUE(clocks.insert(clock.name).second) << where << " " << clock.name << " twice";
      EXPECT_EQ(FindClock(chip, clock.name), &clock);
    }
    EXPECT_EQ(FindChip(chip.name), &chip);
  }
}

TEST(Parts, BoardsNameTwoEndsOfChips) {
  ASSERT_FALSE(Boards().empty());
  std::set<std::string_view> names;
  for (const TChip& chip : Chips()) names.insert(chip.name);
  for (const TBoard& board : Boards()) {
    const std::string where(board.name);
    EXPECT_TRUE(LowerCase(board.name)) << where;
    EXPECT_TRUE(names.insert(board.name).second) << where << " is another part's name too";
    EXPECT_EQ(FindGeneratorFamily(board.name), nullptr) << where;
    EXPECT_FALSE(board.source.empty()) << where;
    // The microcontroller's end is always known; a board without a bridge,
    // or whose bridge's rate is not known, says so in its usb end's uart.
    ASSERT_FALSE(board.mcu.chip.empty()) << where;
    // Every end by its name after the board's: "", ":usb", ":pl011"; a
    // further side is named once, lower case, and is no usb.
    std::vector<std::pair<std::string, const TBoardEnd*>> ends = {{"", &board.mcu},
                                                                  {":usb", &board.usb}};
    std::set<std::string_view> sides;
    for (const TBoardSide& other : board.sides) {
      EXPECT_TRUE(LowerCase(other.side)) << where;
      EXPECT_NE(other.side, "usb") << where;
      EXPECT_TRUE(sides.insert(other.side).second) << where << ":" << other.side << " twice";
      std::string suffix(1, ':');
      suffix.append(other.side);
      ends.emplace_back(std::move(suffix), &other.end);
    }
    for (const auto& [suffix, end] : ends) {
      const std::string at = where + suffix;
      EXPECT_FALSE(end->uart.empty()) << at;
      if (end->chip.empty()) {
        EXPECT_EQ(end->clock.hz, 0) << at;
        EXPECT_TRUE(end->driver.empty()) << at;
        continue;
      }
      const TChip* chip = FindChip(end->chip);
      ASSERT_NE(chip, nullptr) << at << ": no chip " << end->chip;
      const TGeneratorFamily& family = *FindGeneratorFamily(chip->family);
      // A family with its own clock takes none from the board.
      if (family.fixed_clock != 0) {
        EXPECT_EQ(end->clock.hz, 0) << at;
      }
      if (end->clock.hz != 0) ExpectClock(end->clock, at);
      if (!end->driver.empty()) {
        bool known = false;
        for (const TDriverRounding& driver : family.drivers) known |= driver.name == end->driver;
        EXPECT_TRUE(known) << at << ": " << family.name << " has no driver " << end->driver;
      }
    }
    EXPECT_EQ(FindBoard(board.name), &board);
  }
}

TEST(Parts, NamesInAnyLetterCase) {
  const TChip& first = Chips().front();
  std::string upper(first.name);
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  EXPECT_EQ(FindChip(upper), &first);
  EXPECT_EQ(FindChip(std::string(first.name) + " "), nullptr);
  EXPECT_EQ(FindBoard(""), nullptr);
}

}  // namespace
}  // namespace veltrano
