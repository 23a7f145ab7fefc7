// A baud generator as veltrano-table's views show it: its modes, their names
// and how a setting is written. The divisor table's prescalers are the modes
// of one such generator, the integer divisor behind a fixed prescaler, so
// every view serves the table and the named generators alike.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.hpp"
#include "veltrano/baud_setting.hpp"
#include "veltrano/divisor_table.hpp"

namespace veltrano::cli {

struct TViewGenerator {
  // The --generator name; empty for the divisor table's prescalers.
  std::string name;
  // Each mode's label names it in headings and records: the prescaler ("16"),
  // the family's mode ("U2X=0") or "custom".
  std::vector<TGeneratorMode> modes;
  // The register's name in headings: "bdiv" for the divisor table, else as
  // the family's manual names it ("UBRR", "BRR", "IBRD/FBRD").
  std::string register_name;
  // The divisor table's generator: its records carry the table's own divisor
  // and texts, and name the mode "pre" and the register "bdiv" as numbers.
  bool prescalers = false;
  // The register's text for the setting u of a mode, as the manual writes it.
  std::function<std::string(size_t mode, uint64_t units)> register_text;
  // What a family's own driver code programs where it rounds otherwise than
  // the nearest rate: its name, and its setting u (nullopt where it has none)
  // for fclk >= 1.
  std::string driver_name;
  std::function<std::optional<uint64_t>(size_t mode, int32_t fclk, int32_t baud)> driver_units;
};

// The divisor table's integer generator: one mode per selected prescaler, in
// the table's order 64, 16, 8, 4.
TViewGenerator PrescalerGenerator(const TPrescalerSet& prescalers, TDivisorMask divmask);

// The one mode of --generator custom: u from min_whole * 2^k to
// max_whole * 2^k.
TGeneratorMode CustomMode(const TCustomParameters& custom);

// The generator that --generator names; the parameters serve "custom".
TViewGenerator NamedGenerator(std::string_view name, const TCustomParameters& custom);

bool IsGeneratorName(std::string_view name);
// The names, comma-separated, for messages.
std::string GeneratorNames();
// One line per generator for the usage: its name and what it covers.
std::string GeneratorList();

}  // namespace veltrano::cli
