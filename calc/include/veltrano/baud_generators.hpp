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
#include <vector>

#include "veltrano/baud_setting.hpp"
#include "veltrano/divisor_table.hpp"

namespace veltrano {

// A public driver that rounds otherwise than to the nearest rate.
struct TDriverRounding {
  // The driver's name as users know it: "ESP-IDF", "megaTinyCore",
  // "MCUXpresso".
  std::string_view name = {};
  // The setting u that the driver programs in the given mode of the family
  // for a clock and rate (fclk >= 1, baud >= 1); nullopt where the driver does
  // not use that mode for this rate, or computes a value the register cannot
  // hold.
  std::optional<uint64_t> (*units)(size_t mode, int32_t fclk, int32_t baud) = nullptr;
};

// A baud generator: its modes, how its register is written, and where a
// driver rounds otherwise. The named families, the divisor table's
// prescalers and the custom generator are all values of this one type, and
// every view of veltrano-table serves them alike.
struct TGeneratorFamily {
  // What a user types after --generator: "avr", "avr-dx", ..., "custom";
  // empty for the divisor table's prescalers.
  std::string_view name = {};
  // The parts it covers, one line.
  std::string_view title = {};
  // The public manual whose formula, limits and worked examples the family
  // was checked against; empty where none was (the table, custom).
  std::string_view manual = {};
  // The register as the manual names it: "UBRR", "BAUD", "SPBRGH:SPBRG",
  // "BRR", "IBRD/FBRD", "CLKDIV", "DLM:DLL", "TH1"; "bdiv" for the table,
  // "divisor" for custom.
  std::string_view register_name = {};
  // The names of a record's mode and register value in JSON: "mode" and
  // "register", or for the table "pre" and "bdiv".
  std::string_view mode_key = "mode";
  std::string_view register_key = "register";
  // Mode labels and register texts are whole numbers (the table's "16" and
  // "103"): JSON numbers, right-aligned in text. Otherwise they are texts.
  bool numeric = false;
  // One column each, in the manual's order; every range is contiguous in u.
  std::vector<TGeneratorMode> modes = {};
  // The register value of setting u in the mode, as the manual writes it:
  // UBRR "34", BRR "0x271", IBRD/FBRD "2/11", TH1 "0xFD", ... u must lie in
  // the mode's range.
  std::string (*register_text)(const TGeneratorMode& mode, uint64_t units) = nullptr;
  // The driver that rounds otherwise, if any (name empty when none).
  TDriverRounding driver = {};

  // register_text of the mode with that index.
  std::string RegisterText(size_t mode, uint64_t units) const {
    return register_text(modes[mode], units);
  }
};

// The named families in a fixed order: avr, avr-dx, pic, stm32, pl011,
// esp32, 16550, 8051, kinetis, sam3x, samd, nxp-lpuart, stm8, stm32-lpuart.
std::span<const TGeneratorFamily> GeneratorFamilies();

// The family of that name (exact, case-sensitive), or nullptr; custom is not
// a family of this list.
const TGeneratorFamily* FindGeneratorFamily(std::string_view name);

// The divisor table's integer generator: one mode per selected prescaler, in
// the table's order 64, 16, 8, 4, labelled with the prescaler's name
// (PrescalerMode); the register is bdiv = u - 1.
TGeneratorFamily PrescalerFamily(const TPrescalerSet& prescalers, TDivisorMask divmask);

// The parameters of the generator custom: one mode with pre-divider P,
// oversampling S, k fraction bits and the whole part I from min_whole to
// max_whole, the fraction free below max_whole and 0 at it. What the exact
// search covers is ModeProblem's to say (baud_setting.hpp).
struct TCustomParameters {
  uint32_t pre_divider = 1;
  uint32_t oversampling = 16;
  uint32_t fraction_bits = 0;
  uint64_t min_whole = 1;
  uint64_t max_whole = 65535;
};

// The fraction bits --generator custom takes: 0 to 6, below what the exact
// search covers (kMaxFractionBits), which the families' own modes may use.
inline constexpr uint32_t kMaxCustomFractionBits = 6;
static_assert(kMaxCustomFractionBits <= kMaxFractionBits);

inline constexpr std::string_view kCustomName = "custom";
inline constexpr std::string_view kCustomTitle =
    "baud = f / (P*S*(I + F/2^K)) with the parameters above";

// The one mode of custom, labelled "custom": u from min_whole * 2^k to
// max_whole * 2^k.
TGeneratorMode CustomMode(const TCustomParameters& custom);

// The generator custom: CustomMode, its register "divisor" written by
// CustomRegisterText.
TGeneratorFamily CustomFamily(const TCustomParameters& custom);

// What --generator NAME names: a family of GeneratorFamilies() or custom with
// these parameters; nullopt for any other name.
std::optional<TGeneratorFamily> NamedGenerator(std::string_view name,
                                               const TCustomParameters& custom);

// Every name NamedGenerator takes, with its title: the families in their
// order, then custom.
struct TGeneratorName {
  std::string_view name;
  std::string_view title;
};
std::vector<TGeneratorName> GeneratorNames();

// The register text of a generator that no family names: the whole part I,
// and the fraction as "I+F/2^k" where k > 0:
//   k 0, u 26 -> "26"     k 4, u 625 -> "39+1/16"     k 4, u 624 -> "39+0/16"
std::string CustomRegisterText(const TGeneratorMode& mode, uint64_t units);

}  // namespace veltrano
