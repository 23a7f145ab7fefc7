// Text forms of a computed table for the terminal.
#pragma once

#include <string>

#include "veltrano/divisor_table.hpp"
#include "veltrano/table.hpp"

namespace veltrano {

// The grid as a person reads it: one line a row, every cell text left-aligned
// and padded to its column's widest text, columns two blanks apart, no
// trailing blanks on a line.
std::string TableText(const TTextGrid& grid);

// One JSON object:
//   {"fosc": 8000000, "divmask": 4095, "columns": ["baud", ...],
//    "rows": [["300", "415", " 0.0", ...], ...]}
std::string TableJson(int32_t fosc, TDivisorMask divmask, const TTextGrid& grid);

}  // namespace veltrano
