#include "table_printer.hpp"

#include <algorithm>
#include <vector>

namespace veltrano {

std::string AlignedText(const std::vector<std::vector<std::string>>& rows,
                        const std::vector<bool>& right_aligned) {
  std::vector<size_t> widths;
  for (const std::vector<std::string>& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (size_t col = 0; col < row.size(); ++col)
      widths[col] = std::max(widths[col], row[col].size());
  }
  std::string out;
  for (const std::vector<std::string>& row : rows) {
    std::string line;
    for (size_t col = 0; col < row.size(); ++col) {
      const std::string& text = row[col];
      if (col > 0) line += "  ";
      const bool right = col < right_aligned.size() && right_aligned[col];
      if (right) line.append(widths[col] - text.size(), ' ');
      line += text;
      if (!right) line.append(widths[col] - text.size(), ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace veltrano
