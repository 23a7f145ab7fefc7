#include "veltrano/records/rate_records.hpp"

namespace veltrano {

std::vector<TRateRecord> RateRecords(const TGeneratorFamily& family, int32_t fclk,
                                     std::span<const int32_t> rates, TPercent tolerance) {
  std::vector<TRateRecord> records;
  records.reserve(rates.size() * family.modes.size());
  for (const int32_t baud : rates) {
    for (size_t m = 0; m < family.modes.size(); ++m) {
      TRateRecord record{.baud = baud,
                         .mode = m,
                         .best = FamilyBest(family, m, fclk, baud, tolerance),
                         .drivers = {},
                         .table = std::nullopt};
      const int32_t clock = FamilyClock(family, fclk);
      record.drivers.reserve(family.drivers.size());
      for (const TDriverRounding& driver : family.drivers) {
        std::optional<TDriverWrite> write;
        if (clock >= 1) write = driver.units(m, clock, baud);
        if (!write) {
          record.drivers.emplace_back(std::nullopt);
          continue;
        }
        const int32_t runs_at = write->clock != 0 ? write->clock : fclk;
        record.drivers.push_back(TDriverSetting{
            .setting = FamilySettingAt(family, m, runs_at, baud, write->units, tolerance),
            .fault_word = write->fault_word,
            .clock = FamilyClock(family, runs_at)});
      }
      records.push_back(record);
    }
  }
  return records;
}

std::vector<TDivisorCell> TableCells(const TPrescalerSet& prescalers, TDivisorMask divmask,
                                     int32_t fclk, std::span<const int32_t> rates,
                                     TNumberFormat format) {
  const TLayout layout = LayoutOf(prescalers);
  std::vector<TDivisorCell> cells;
  cells.reserve(rates.size() * static_cast<size_t>(layout.precount));
  for (const int32_t baud : rates) {
    for (int32_t m = 0; m < layout.precount; ++m) {
      cells.push_back(
          DivisorCell(fclk, layout.pretab[static_cast<size_t>(m)], baud, divmask, format));
    }
  }
  return cells;
}

std::vector<TRateRecord> TableRecords(const TPrescalerSet& prescalers, TDivisorMask divmask,
                                      int32_t fclk, std::span<const int32_t> rates,
                                      TPercent tolerance, TNumberFormat format) {
  const TGeneratorFamily family = PrescalerFamily(prescalers, divmask);
  std::vector<TRateRecord> records = RateRecords(family, fclk, rates, tolerance);
  std::vector<TDivisorCell> cells = TableCells(prescalers, divmask, fclk, rates, format);
  // Both are rates outer and the layout's prescalers, the family's modes,
  // inner.
  for (size_t i = 0; i < records.size(); ++i) {
    TRateRecord& record = records[i];
    TTableEntry entry{.cell = std::move(cells[i]), .real = std::nullopt};
    if (entry.cell.bdiv >= 0) {
      entry.real = SettingAt(family.modes[record.mode], fclk, record.baud,
                             static_cast<uint64_t>(entry.cell.bdiv) + 1, tolerance);
    }
    record.table = std::move(entry);
  }
  return records;
}

std::vector<TRateRecord> BestRecords(const TGeneratorFamily& family, int32_t fclk,
                                     std::span<const int32_t> rates, TPercent tolerance) {
  std::vector<TRateRecord> records;
  records.reserve(rates.size());
  for (const int32_t baud : rates) {
    const TModeSetting best = FamilyBestOverModes(family, fclk, baud, tolerance);
    records.push_back({.baud = baud,
                       .mode = best.mode,
                       .best = best.setting,
                       .drivers = {},
                       .table = std::nullopt});
  }
  return records;
}

std::vector<TDecimal> MaxRates(const TGeneratorFamily& family, int32_t fclk) {
  std::vector<TDecimal> rates;
  for (size_t m = 0; m < family.modes.size(); ++m) rates.push_back(FamilyMaxRate(family, m, fclk));
  return rates;
}

std::vector<TBestRecord> BestRecordsAt(const TGeneratorFamily& family, int32_t fclk,
                                       std::span<const int32_t> rates, TPercent tolerance) {
  std::vector<TBestRecord> records;
  records.reserve(rates.size());
  for (const int32_t baud : rates) {
    const TModeSetting best = FamilyBestOverModes(family, fclk, baud, tolerance);
    records.push_back({.baud = baud, .mode = best.mode, .best = best.setting});
  }
  return records;
}

bool HasBitErrors(const TGeneratorFamily& family) {
  return family.search->bit_errors != nullptr;
}

std::vector<TRecordBitErrors> RecordBitErrors(const TGeneratorFamily& family, int32_t fclk,
                                              std::span<const TRateRecord> records) {
  std::vector<TRecordBitErrors> errors;
  if (!HasBitErrors(family)) return errors;
  const auto bit_errors = family.search->bit_errors;
  errors.reserve(records.size());
  for (const TRateRecord& r : records) {
    errors.push_back({.best = bit_errors(r.mode, fclk, r.baud, r.best.units), .drivers = {}});
    for (const std::optional<TDriverSetting>& driver : r.drivers) {
      errors.back().drivers.push_back(
          driver ? bit_errors(r.mode, driver->clock, r.baud, driver->setting.units)
                 : std::nullopt);
    }
  }
  return errors;
}

}  // namespace veltrano
