// The baud generators of common UART families, each described by the one
// formula of baud_setting.hpp (baud = fclk / (P * S * (I + F / 2^k)), a
// setting counted as u = I * 2^k + F), with its modes as the family's manual
// names them, the register values as the manual writes them, and, where a
// public driver programs another setting than the nearest one, what that
// driver programs.
//
// A UART whose rule is not this formula has no family here: MSP430's eUSCI
// lengthens single bits by a modulation pattern (UCBRSx) and is judged by
// per-bit error, and NXP LPC's fractional divider multiplies the clock by
// 1 / (1 + DIVADDVAL / MULVAL); neither is a divisor in steps of 1/2^k.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "veltrano/baud_setting.hpp"

namespace veltrano {

// A public driver that rounds otherwise than to the nearest rate.
struct TDriverRounding {
  // The driver's name as users know it: "ESP-IDF", "megaTinyCore".
  std::string_view name = {};
  // The setting u that the driver programs in the given mode of the family
  // for a clock and rate (fclk >= 1, baud >= 1); nullopt where the driver does
  // not use that mode for this rate, or computes a value the register cannot
  // hold.
  std::optional<uint64_t> (*units)(size_t mode, int32_t fclk, int32_t baud) = nullptr;
};

struct TGeneratorFamily {
  // What a user types: "avr", "avr-dx", "pic", "stm32", "pl011", "esp32",
  // "16550", "8051".
  std::string_view name = {};
  // The parts it covers, one line.
  std::string_view title;
  // The public manual whose formula, limits and worked examples the family
  // was checked against.
  std::string_view manual;
  // The register as the manual names it: "UBRR", "BAUD", "SPBRGH:SPBRG",
  // "BRR", "IBRD/FBRD", "CLKDIV", "DLM:DLL", "TH1".
  std::string_view register_name;
  // One column each, in the manual's order; every range is contiguous in u.
  std::span<const TGeneratorMode> modes;
  // The register value of setting u in mode `mode`, as the manual writes it:
  // UBRR "34", BRR "0x271", IBRD/FBRD "2/11", TH1 "0xFD", ... u must lie in
  // the mode's range.
  std::string (*register_text)(size_t mode, uint64_t units) = nullptr;
  // The driver that rounds otherwise, if any (name empty when none).
  TDriverRounding driver = {};
};

// The families in a fixed order: avr, avr-dx, pic, stm32, pl011, esp32,
// 16550, 8051.
std::span<const TGeneratorFamily> GeneratorFamilies();

// The family of that name (exact, case-sensitive), or nullptr.
const TGeneratorFamily* FindGeneratorFamily(std::string_view name);

// The register text of a generator that no family names: the whole part I,
// and the fraction as "I+F/2^k" where k > 0:
//   k 0, u 26 -> "26"     k 4, u 625 -> "39+1/16"     k 4, u 624 -> "39+0/16"
std::string CustomRegisterText(const TGeneratorMode& mode, uint64_t units);

}  // namespace veltrano
