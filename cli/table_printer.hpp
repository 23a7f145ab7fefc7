// Rows of texts as aligned columns for the terminal.
#pragma once

#include <string>
#include <vector>


namespace veltrano {

// Rows of cell texts as a person reads them: one line a row, every text
// padded to its column's widest text (on the left in the columns marked
// right-aligned, else on the right), columns two blanks apart, no trailing
// blanks on a line.
std::string AlignedText(const std::vector<std::vector<std::string>>& rows,
                        const std::vector<bool>& right_aligned = {});

}  // namespace veltrano
