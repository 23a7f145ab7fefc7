#include "table_printer.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "veltrano/numtext.hpp"

namespace veltrano {

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

namespace {

void AppendJsonRow(std::string& out, const TTextGrid& grid, int32_t row) {
  out += '[';
  for (int32_t col = 0; col < grid.ColCount(); ++col) {
    if (col > 0) out += ", ";
    AppendJsonString(out, grid.Shown(col, row));
  }
  out += ']';
}

}  // namespace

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

std::vector<std::vector<std::string>> GridRows(const TTextGrid& grid) {
  std::vector<std::vector<std::string>> rows(static_cast<size_t>(grid.RowCount()));
  for (int32_t row = 0; row < grid.RowCount(); ++row) {
    for (int32_t col = 0; col < grid.ColCount(); ++col) {
      rows[static_cast<size_t>(row)].emplace_back(grid.Shown(col, row));
    }
  }
  return rows;
}

std::string TableText(const TTextGrid& grid) {
  return AlignedText(GridRows(grid));
}

std::string TableJson(int32_t fosc, TDivisorMask divmask, const TTextGrid& grid) {
  std::string out = "{\"fosc\": " + IntText(fosc) + ", \"divmask\": " + IntText(divmask.Value()) +
                    ", \"columns\": ";
  AppendJsonRow(out, grid, 0);
  out += ", \"rows\": [";
  for (int32_t row = 1; row < grid.RowCount(); ++row) {
    if (row > 1) out += ", ";
    AppendJsonRow(out, grid, row);
  }
  out += "]}\n";
  return out;
}

}  // namespace veltrano
