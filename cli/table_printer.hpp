// Text forms of a computed table for the terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "veltrano/divisor_table.hpp"
#include "veltrano/table.hpp"

namespace veltrano {

// Rows of cell texts as a person reads them: one line a row, every text
// padded to its column's widest text (on the left in the columns marked
// right-aligned, else on the right), columns two blanks apart, no trailing
// blanks on a line.
std::string AlignedText(const std::vector<std::vector<std::string>>& rows,
                        const std::vector<bool>& right_aligned = {});

// The texts the grid shows, row by row.
std::vector<std::vector<std::string>> GridRows(const TTextGrid& grid);

// The grid as AlignedText writes it, every column left-aligned.
std::string TableText(const TTextGrid& grid);

// One JSON object:
//   {"fosc": 8000000, "divmask": 4095, "columns": ["baud", ...],
//    "rows": [["300", "415", " 0.0", ...], ...]}
std::string TableJson(int32_t fosc, TDivisorMask divmask, const TTextGrid& grid);

// The text as a JSON string, quotes included: the quote and the backslash
// escaped, control bytes as \u00XX, every other byte as it is.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace veltrano
