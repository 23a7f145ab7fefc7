#include "table_printer.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "veltrano/numtext.hpp"

namespace veltrano {
namespace {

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

void AppendJsonRow(std::string& out, const TTextGrid& grid, int32_t row) {
  out += '[';
  for (int32_t col = 0; col < grid.ColCount(); ++col) {
    if (col > 0) out += ", ";
    AppendJsonString(out, grid.Shown(col, row));
  }
  out += ']';
}

}  // namespace

std::string TableText(const TTextGrid& grid) {
  std::vector<size_t> widths(grid.ColCount(), 0);
  for (int32_t row = 0; row < grid.RowCount(); ++row) {
    for (int32_t col = 0; col < grid.ColCount(); ++col) {
      widths[col] = std::max(widths[col], grid.Shown(col, row).size());
    }
  }
  std::string out;
  for (int32_t row = 0; row < grid.RowCount(); ++row) {
    std::string line;
    for (int32_t col = 0; col < grid.ColCount(); ++col) {
      const std::string_view text = grid.Shown(col, row);
      if (col > 0) line += "  ";
      line += text;
      line.append(widths[col] - text.size(), ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

std::string TableJson(int32_t fosc, TDivisorMask divmask, const TTextGrid& grid) {
  std::string out = "{\"fosc\": " + IntText(fosc) +
                    ", \"divmask\": " + IntText(divmask.Value()) + ", \"columns\": ";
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
