// The records behind veltrano-table's views: their order, the table's own
// cells beside the exact settings, the drivers' settings, the best over the
// modes, and the generator values that the table and custom are.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/table/divisor_table.hpp"
#include "veltrano/numbers/failure.hpp"
#include "veltrano/records/link_records.hpp"
#include "veltrano/records/rate_records.hpp"
#include "veltrano/sampling/frame_timing.hpp"
#include "veltrano/test/family.hpp"

namespace veltrano {
namespace {

using test::kTwoPercent;

// Every record of the divisor table carries the cell pair that the window's
// grid shows for its rate and prescaler, whichever prescalers, widths and
// clocks (negative and zero ones included) are chosen.
TEST(TableRecords, CarryTheGridsCellsInRecordOrder) {
  const std::vector<int32_t> rates = {300, 9600, 57600, 115200, 1000000, 33554431};
  for (const TPrescalerSet prescalers :
       {TPrescalerSet::Of({64, 16, 8, 4}), TPrescalerSet::Of({4, 64}), TPrescalerSet::Of({8})}) {
    for (const char* mhz : {"8.0", "1.8432", "0", "-16", "2147.483647"}) {
      for (const int32_t bits : {8, 12, 16}) {
        const TDivisorMask divmask = *TDivisorMask::ForBits(bits);
        TTextGrid grid;
        const TComputed computed = Compute(grid, prescalers, rates, mhz, divmask, {});
        const std::vector<TRateRecord> records =
            TableRecords(prescalers, divmask, computed.fosc, rates, kTwoPercent, {});
        const auto modes = static_cast<size_t>(prescalers.Count());
        ASSERT_EQ(records.size(), rates.size() * modes);
        for (size_t i = 0; i < records.size(); ++i) {
          const TRateRecord& record = records[i];
          const auto row = static_cast<int32_t>(i / modes + 1);
          const auto col = static_cast<int32_t>(2 * (i % modes) + 1);
          ASSERT_TRUE(record.table.has_value());
          EXPECT_EQ(record.baud, rates[i / modes]);
          EXPECT_EQ(record.mode, i % modes);
          EXPECT_EQ(record.table->cell.bdiv_text, grid.Shown(col, row)) << mhz << " " << i;
          EXPECT_EQ(record.table->cell.error_text, grid.Shown(col + 1, row)) << mhz << " " << i;
          EXPECT_EQ(record.table->real.has_value(), record.table->cell.bdiv >= 0);
        }
      }
    }
  }
}

// The table's own divisor beside the nearest one: 16 MHz, 57600, prescaler 8
// (AVR U2X=1): the table truncates to 33 (+2.12 %), the nearest is 34.
TEST(TableRecords, RealSettingOfTheTablesDivisor) {
  const std::vector<int32_t> rates = {57600};
  const std::vector<TRateRecord> records =
      TableRecords(TPrescalerSet::Of({8}), {}, 16000000, rates, kTwoPercent, {});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].table->cell.bdiv, 33);
  EXPECT_EQ(DecimalText(records[0].table->real->rate), "58823.53");
  EXPECT_EQ(DecimalText(records[0].table->real->error), "2.12");
  EXPECT_FALSE(records[0].table->real->within);
  EXPECT_EQ(records[0].best.units, 35u);
  EXPECT_EQ(DecimalText(records[0].best.error), "-0.79");
}

// A driver's setting is asked only of a family with a driver, for a clock of
// 1 Hz or more, and is absent where the driver does not use the mode.
TEST(RateRecords, DriverSettingsWhereTheDriverHasOne) {
  const std::vector<int32_t> rates = {115200, 2000000};
  const TGeneratorFamily& dx = *FindGeneratorFamily("avr-dx");
  const std::vector<TRateRecord> records = RateRecords(dx, 16000000, rates, kTwoPercent);
  ASSERT_EQ(records.size(), 4u);
  // DxCore/megaTinyCore: 115200 without CLK2X, BAUD 555; 2000000 with CLK2X, BAUD 64.
  EXPECT_EQ(records[0].drivers[0]->setting.units, 555u);
  EXPECT_FALSE(records[1].drivers[0].has_value());
  EXPECT_FALSE(records[2].drivers[0].has_value());
  EXPECT_EQ(records[3].drivers[0]->setting.units, 64u);
  for (const TRateRecord& record : RateRecords(dx, 0, rates, kTwoPercent)) {
    ASSERT_EQ(record.drivers.size(), 1u);
    EXPECT_FALSE(record.drivers[0].has_value());
  }
  for (const TRateRecord& record :
       RateRecords(*FindGeneratorFamily("stm8"), 16000000, rates, kTwoPercent)) {
    EXPECT_TRUE(record.drivers.empty());
    EXPECT_FALSE(record.table.has_value());
  }
}

// arduino-esp32 on the ESP32 at an APB of 80 MHz: REF_TICK (1 MHz) up to
// 250000 baud, whose CLKDIV 16 MHz / baud cut runs at 16 MHz / clk_div,
// APB above it; the link check times the REF_TICK setting at 1 MHz.
TEST(RateRecords, ArduinoEsp32SwitchesToRefTickAt250000) {
  const TGeneratorFamily& esp = *FindGeneratorFamily("esp32");
  const struct {
    int32_t baud;
    const char* reg;
    const char* rate;
    int32_t clock;
  } cases[] = {
      {9600, "104+2/16", "9603.84", 1000000},      {115200, "8+10/16", "115942.03", 1000000},
      {230400, "4+5/16", "231884.06", 1000000},    {249999, "4+0/16", "250000.00", 1000000},
      {250000, "4+0/16", "250000.00", 1000000},    {250001, "319+15/16", "250048.84", 80000000},
      {460800, "173+9/16", "460929.06", 80000000},
  };
  for (const auto& c : cases) {
    const std::vector<int32_t> rates = {c.baud};
    const std::vector<TRateRecord> records = RateRecords(esp, 80000000, rates, kTwoPercent);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(esp.drivers.at(1).name, "arduino-esp32");
    const std::optional<TDriverSetting>& arduino = records[0].drivers.at(1);
    ASSERT_TRUE(arduino.has_value()) << c.baud;
    EXPECT_EQ(esp.RegisterText(0, arduino->setting.units), c.reg) << c.baud;
    EXPECT_EQ(DecimalText(arduino->setting.rate), c.rate) << c.baud;
    EXPECT_EQ(arduino->clock, c.clock) << c.baud;
  }
  // 230400: 16 MHz / 69 against the best at 80 MHz, 1.28 GHz / 5556.
  TLinkEndSpec arduino;
  arduino.family = esp;
  arduino.fclk = 80000000;
  arduino.driver = 1;
  TLinkEndSpec best = arduino;
  best.driver = std::nullopt;
  const std::vector<int32_t> rates = {230400};
  const std::vector<TLinkRecord> link =
      LinkRecords(arduino, best, ParseFrameFormat("8N1"), rates, kTwoPercent);
  ASSERT_EQ(link.size(), 1u);
  EXPECT_EQ(link[0].a.clock, 1000000);
  EXPECT_EQ(link[0].a_to_b.ratio, "463/460");
}

// The best over the modes goes to the mode first in the family's order on a
// tie: at 1.8432 MHz, 9600 is exact with the table's 64, 16 and 8.
TEST(BestRecords, NearestOverModesFirstModeOnATie) {
  const std::vector<int32_t> rates = {9600, 250000};
  const TGeneratorFamily table = PrescalerFamily(TPrescalerSet::Of({8, 16, 64}), {});
  const std::vector<TRateRecord> records = BestRecords(table, 1843200, rates, kTwoPercent);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(table.modes[records[0].mode].label, "64");
  EXPECT_EQ(table.RegisterText(records[0].mode, records[0].best.units), "2");
  EXPECT_EQ(table.modes[records[1].mode].label, "8");
  EXPECT_EQ(DecimalText(records[1].best.error), "-7.84");
}

TEST(MaxRates, TheSmallestSettingOfEachMode) {
  std::vector<std::string> texts;
  for (const TDecimal rate : MaxRates(*FindGeneratorFamily("avr-dx"), 16000000)) {
    texts.push_back(DecimalText(rate));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"1000000.00", "2000000.00"}));
}

// A family with its own search gives its records through the same figures:
// LPC at 12 MHz, 115200 (the manual's Example 2) has the flowchart's setting
// beside the best, and the best of the one mode.
TEST(RateRecords, FamilyWithItsOwnSearch) {
  const TGeneratorFamily& lpc = *FindGeneratorFamily("lpc");
  const std::vector<int32_t> rates = {115200, 1000000};
  const std::vector<TRateRecord> records = RateRecords(lpc, 12000000, rates, kTwoPercent);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(lpc.RegisterText(0, records[0].best.units), "DLM 0 DLL 6 DIVADDVAL 1 MULVAL 12");
  ASSERT_TRUE(records[0].drivers[1].has_value());
  EXPECT_EQ(lpc.RegisterText(0, records[0].drivers[1]->setting.units), "DLM 0 DLL 4 DIVADDVAL 5 MULVAL 8");
  EXPECT_EQ(DecimalText(records[0].drivers[1]->setting.rate), "115384.62");
  EXPECT_FALSE(records[1].drivers[1].has_value());
  EXPECT_FALSE(records[1].best.within);
  const std::vector<TRateRecord> best = BestRecords(lpc, 12000000, rates, kTwoPercent);
  ASSERT_EQ(best.size(), 2u);
  EXPECT_EQ(best[0].best.units, records[0].best.units);
  EXPECT_EQ(DecimalText(best[1].best.error), "-25.00");
  EXPECT_EQ(DecimalText(MaxRates(lpc, 12000000).at(0)), "750000.00");
}

// Only a family that judges its settings by their bits has bit errors: one
// per record, the driver's only where the record has a driver setting, none
// where the clock gives none.
TEST(RecordBitErrors, OnlyWhereTheFamilyJudgesBits) {
  const std::vector<int32_t> rates = {9600, 115200};
  const TGeneratorFamily& avr = *FindGeneratorFamily("avr");
  EXPECT_FALSE(HasBitErrors(avr));
  EXPECT_TRUE(RecordBitErrors(avr, 16000000, RateRecords(avr, 16000000, rates, kTwoPercent)).empty());

  const TGeneratorFamily& msp = *FindGeneratorFamily("msp430-eusci");
  ASSERT_TRUE(HasBitErrors(msp));
  for (const int32_t fclk : {8000000, 0}) {
    const std::vector<TRateRecord> records = RateRecords(msp, fclk, rates, kTwoPercent);
    const std::vector<TRecordBitErrors> errors = RecordBitErrors(msp, fclk, records);
    ASSERT_EQ(errors.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(errors[i].best.has_value(), fclk > 0);
      ASSERT_EQ(errors[i].drivers.size(), records[i].drivers.size());
      EXPECT_EQ(errors[i].drivers[0].has_value(), fclk > 0 && records[i].drivers[0].has_value());
    }
  }
}

// An exact rate's figures are the formula's: 8 MHz / (16 * 208) for 2400
// both ways, and the tolerance's edge.
TEST(SettingOfRate, TheFormulasFiguresAndItsLimits) {
  const TSetting formula = SettingAt({.oversampling = 16, .max_units = 4096}, 8000000, 2400, 208,
                                     kTwoPercent);
  const TSetting exact = SettingOfRate({.units = 208, .num = 8000000, .den = 16 * 208}, 2400,
                                       kTwoPercent);
  EXPECT_EQ(exact.units, 208u);
  EXPECT_EQ(exact.rate, formula.rate);
  EXPECT_EQ(exact.error, formula.error);
  EXPECT_EQ(DecimalText(exact.rate), "2403.85");
  EXPECT_TRUE(exact.within);
  // 102 / 100 is exactly 2 % off: not below 2 %.
  EXPECT_FALSE(SettingOfRate({.num = 102, .den = 1}, 100, kTwoPercent).within);
  EXPECT_TRUE(SettingOfRate({.num = 10199, .den = 100}, 100, kTwoPercent).within);
  EXPECT_EQ(DecimalText(SettingOfRate({.num = -5, .den = 1}, 10, kTwoPercent).error), "-150.00");
  EXPECT_TRUE(NearerRate({.num = 99, .den = 1}, {.num = 1015, .den = 10}, 100));
  EXPECT_FALSE(NearerRate({.num = 99, .den = 1}, {.num = 101, .den = 1}, 100));
  EXPECT_THROW(SettingOfRate({.num = 1, .den = 0}, 100, kTwoPercent), TFailure);
  EXPECT_THROW(SettingOfRate({.num = 1, .den = uint64_t{1} << 40}, 100, kTwoPercent), TFailure);
  EXPECT_THROW(SettingOfRate({.num = 1, .den = 1}, 0, kTwoPercent), TFailure);
}

// The table's prescalers and custom are generators like the named families.
TEST(GeneratorValues, PrescalersAndCustom) {
  const TGeneratorFamily table =
      PrescalerFamily(TPrescalerSet::Of({4, 16}), *TDivisorMask::ForBits(8));
  ASSERT_EQ(table.modes.size(), 2u);
  EXPECT_EQ(table.modes[0].label, "16");
  EXPECT_EQ(table.modes[1].label, "4");
  EXPECT_EQ(table.modes[1].max_units, 256u);
  EXPECT_TRUE(table.name.empty());
  EXPECT_EQ(table.RegisterText(0, 104), "103");
  EXPECT_TRUE(PrescalerFamily({}, {}).modes.empty());

  const TCustomParameters custom{.pre_divider = 2, .oversampling = 1, .fraction_bits = 4,
                                 .min_whole = 1, .max_whole = 4095};
  const std::optional<TGeneratorFamily> named = NamedGenerator(kCustomName, custom);
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->name, "custom");
  ASSERT_EQ(named->modes.size(), 1u);
  EXPECT_EQ(named->modes[0].pre_divider, 2u);
  EXPECT_EQ(named->modes[0].min_units, 16u);
  EXPECT_EQ(named->modes[0].max_units, 4095u * 16);
  EXPECT_EQ(named->RegisterText(0, 5556), "347+4/16");
  EXPECT_EQ(NamedGenerator("stm32", custom)->register_name, "BRR");
  EXPECT_EQ(NamedGenerator("Custom", custom)->register_name, "divisor");
  EXPECT_FALSE(NamedGenerator("", custom).has_value());

  // Every name NamedGenerator takes is listed, custom last.
  const std::vector<TGeneratorName> names = GeneratorNames();
  ASSERT_EQ(names.size(), GeneratorFamilies().size() + 1);
  for (const TGeneratorName& name : names) {
    EXPECT_TRUE(NamedGenerator(name.name, {}).has_value()) << name.name;
    EXPECT_FALSE(name.title.empty()) << name.name;
  }
  EXPECT_EQ(names.back().name, kCustomName);
}

}  // namespace
}  // namespace veltrano
