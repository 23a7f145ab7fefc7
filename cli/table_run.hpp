// The divisor table for any list of rates: the table's own rows, computed by
// the table itself, for the rates the user gave.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "veltrano/divisor_table.hpp"
#include "veltrano/number_format.hpp"
#include "veltrano/table.hpp"

namespace veltrano::cli {

struct TTableRun {
  // fosc, divmask and the selected prescalers (pretab, precount).
  TDivisorTable table;
  // The heading row and one row per rate, in the order given.
  TTextGrid grid;
};

// Throws the table's TFailure for a frequency it does not take.
TTableRun ComputeTable(const TPrescalerSet& prescalers, TDivisorMask divmask,
                       std::span<const int32_t> rates, std::string_view mhz_text,
                       TNumberFormat format);

}  // namespace veltrano::cli
