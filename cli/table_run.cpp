#include "table_run.hpp"

#include <algorithm>

namespace veltrano::cli {

// The table computes its rates kBaudRateCount at a time, as its rows; the
// last group is filled up with its last rate, whose repeated rows are left
// out.
TTableRun ComputeTable(const TPrescalerSet& prescalers, TDivisorMask divmask,
                       std::span<const int32_t> rates, std::string_view mhz_text,
                       TNumberFormat format) {
  TTableRun run;
  run.table.divmask = divmask;
  const auto count = static_cast<int32_t>(rates.size());
  for (int32_t first = 0; first < count; first += kBaudRateCount) {
    const int32_t rows = std::min(kBaudRateCount, count - first);
    for (int32_t r = 0; r < kBaudRateCount; ++r) {
      run.table.baudtab[r] = rates[first + std::min(r, rows - 1)];
    }
    TTextGrid group;
    run.table.Compute(group, prescalers, mhz_text, format);
    if (first == 0) {
      run.grid.SetRowCount(count + 1);
      run.grid.SetColCount(group.ColCount());
      for (int32_t col = 0; col < group.ColCount(); ++col) {
        run.grid.SetCell(col, 0, group.Shown(col, 0));
      }
    }
    for (int32_t r = 1; r <= rows; ++r) {
      for (int32_t col = 0; col < group.ColCount(); ++col) {
        run.grid.SetCell(col, first + r, group.Shown(col, r));
      }
    }
  }
  return run;
}

}  // namespace veltrano::cli
