// The generator families: each manual's worked examples and tables, the
// settings that manuals print where they are not the nearest (the misprints
// named beside them), register texts at the ends of the ranges, the drivers
// that round otherwise, and the search against every register value.
#include <algorithm>
#include <array>
#include <utility>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/numbers/failure.hpp"
#include "veltrano/sampling/frame_timing.hpp"
#include "veltrano/test/exact_reference.hpp"
#include "veltrano/test/family.hpp"
#include "manual_examples.hpp"

namespace veltrano {
namespace {

using test::kTwoPercent;

using test::Family;
using test::SettingsAreTheRanges;
using test::ManualExample;
using test::PrintedSetting;
using test::DriverRow;
using test::TDriverRow;
using test::TManualExample;
using test::TPrintedSetting;

TEST(GeneratorFamilies, NamesOrderAndLookup) {
  std::vector<std::string_view> names;
  for (const TGeneratorFamily& family : GeneratorFamilies()) {
    names.push_back(family.name);
    EXPECT_EQ(FindGeneratorFamily(family.name), &family);
    EXPECT_FALSE(family.title.empty()) << family.name;
    EXPECT_FALSE(family.manual.empty()) << family.name;
    EXPECT_FALSE(family.register_name.empty()) << family.name;
    ASSERT_FALSE(family.modes.empty()) << family.name;
    ASSERT_NE(family.register_text, nullptr) << family.name;
    EXPECT_NE(family.parse_register, nullptr) << family.name;
    EXPECT_LE(family.drivers.size(), kMaxDrivers) << family.name;
    // Every family has a whole search.
    ASSERT_NE(family.search, nullptr) << family.name;
    const TGeneratorSearch& search = *family.search;
    for (const bool present :
         {search.rate != nullptr, search.nearest != nullptr, search.fastest != nullptr,
          search.describe != nullptr, search.register_range != nullptr, search.best != nullptr,
          search.setting_at != nullptr, search.best_over_modes != nullptr,
          search.max_rate != nullptr, search.timing != nullptr}) {
      EXPECT_TRUE(present) << family.name;
    }
    EXPECT_FALSE(search.rule.empty()) << family.name;
    for (size_t m = 0; m < family.modes.size(); ++m) {
      // The help lays the lines out itself: none is empty or indented.
      for (const std::string& line : search.describe(family, m)) {
        EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ')
            << family.name << " '" << line << "'";
      }
    }
    for (const TDriverRounding& driver : family.drivers) {
      EXPECT_FALSE(driver.name.empty()) << family.name;
      EXPECT_NE(driver.units, nullptr) << family.name << " " << driver.name;
    }
    for (const TGeneratorMode& mode : family.modes) {
      EXPECT_EQ(ModeProblem(mode), std::nullopt) << family.name << " " << mode.label;
      EXPECT_FALSE(mode.label.empty()) << family.name;
    }
  }
  EXPECT_EQ(names, (std::vector<std::string_view>{"avr", "avr-dx", "pic", "stm32", "pl011", "esp32",
                                                  "16550", "8051", "kinetis", "sam3x", "samd",
                                                  "nxp-lpuart", "stm8", "stm32-lpuart", "lpc", "samd-arith",
                                                  "rx-sci", "nrf52", "esp32-s3",
                                                  "msp430-eusci", "msp430-usci", "ftdi-r", "ftdi-h",
                                                  "cp2102", "cp2104", "ch340", "stm32f1",
                                                  "sam3x-uart", "stm32-presc", "esp8266",
                                                  "mini-uart"}));
  // Names in any letter case, and nothing else folded.
  EXPECT_EQ(FindGeneratorFamily("AVR"), FindGeneratorFamily("avr"));
  EXPECT_EQ(FindGeneratorFamily("Msp430-EUSCI"), FindGeneratorFamily("msp430-eusci"));
  EXPECT_EQ(FindGeneratorFamily("avr "), nullptr);
  EXPECT_EQ(FindGeneratorFamily("custom"), nullptr);
  EXPECT_EQ(FindGeneratorFamily(""), nullptr);
}

// The families that receive with no model on purpose (receivers empty):
// none. A family belongs here only where neither its manual's sampling nor
// the textbook receiver of its oversampling (middle-16, middle-3) stands for
// its receiver; any other family without one fails below.
// The mini UART: its manual prints no sampling and no textbook stand-in is
// taken for an 8x receiver.
constexpr std::array<std::string_view, 1> kWithoutReceiver{"mini-uart"};

// The modes whose receiver is no model of a fixed sample clock (receiver
// nullptr): MSP430's UCOS16=0, whose samples lie at BRCLK counts that
// UCBRx sets.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kModesWithoutReceiver{{
    {"msp430-eusci", "UCOS16=0"},
    {"msp430-usci", "UCOS16=0"},
}};

TEST(GeneratorFamilies, EveryModeNamesAReceiver) {
  for (const TGeneratorFamily& family : GeneratorFamilies()) {
    if (std::find(kWithoutReceiver.begin(), kWithoutReceiver.end(), family.name) !=
        kWithoutReceiver.end()) {
      EXPECT_TRUE(family.receivers.empty()) << family.name << " is listed as having none";
      continue;
    }
    ASSERT_EQ(family.receivers.size(), family.modes.size()) << family.name;
    for (size_t mode = 0; mode < family.modes.size(); ++mode) {
      const TReceiverModel* model = FamilyReceiver(family, mode);
      const std::pair<std::string_view, std::string_view> key{family.name,
                                                              family.modes[mode].label};
      if (std::find(kModesWithoutReceiver.begin(), kModesWithoutReceiver.end(), key) !=
          kModesWithoutReceiver.end()) {
        EXPECT_EQ(model, nullptr) << family.name << " " << key.second << " is listed as having none";
        continue;
      }
      ASSERT_NE(model, nullptr) << family.name << " " << key.second;
      // The registry lists the very model the family uses, so receiver=
      // names it.
      EXPECT_EQ(FindReceiverModel(model->name), model) << family.name << " " << key.second;
    }
  }
}

// The nearest setting comes out as the manual gives it (the rows: each
// vendor's test file under families/).
TEST_P(ManualExample, NearestSettingAsTheManualWritesIt) {
  const TManualExample& e = GetParam();
  const TGeneratorFamily& family = Family(e.family);
  ASSERT_LT(e.mode, family.modes.size());
  const TSetting s = BestSetting(family.modes[e.mode], e.fclk, e.baud, kTwoPercent);
  EXPECT_EQ(family.RegisterText(e.mode, s.units), e.register_text);
  EXPECT_EQ(DecimalText(s.rate), e.rate);
  EXPECT_EQ(DecimalText(s.error), e.error);
}

// Settings that manuals print, decoded: where a manual's figures differ from
// the exact ones, or its setting is not the nearest, the row's comment names
// it (the rows: each vendor's test file under families/).
TEST_P(PrintedSetting, ExactFiguresOfTheManualsSetting) {
  const TPrintedSetting& p = GetParam();
  const TGeneratorFamily& family = Family(p.family);
  const TGeneratorMode& mode = family.modes[p.mode];
  EXPECT_EQ(family.RegisterText(p.mode, p.units), p.register_text);
  const TSetting s = SettingAt(mode, p.fclk, p.baud, p.units, kTwoPercent);
  EXPECT_EQ(DecimalText(s.rate), p.rate);
  EXPECT_EQ(DecimalText(s.error), p.error);
  EXPECT_EQ(BestSetting(mode, p.fclk, p.baud, kTwoPercent).units == p.units, p.nearest);
}

// A driver writes its rows: the mode it uses and no other, what the chip then
// runs and the word written where it is a fault (the rows: each vendor's
// test file under families/).
TEST_P(DriverRow, WritesTheRowsOfItsArithmetic) {
  const TDriverRow& row = GetParam();
  const TGeneratorFamily& family = Family(row.family);
  const auto driver =
      std::find_if(family.drivers.begin(), family.drivers.end(),
                   [&row](const TDriverRounding& d) { return d.name == row.driver; });
  ASSERT_NE(driver, family.drivers.end());
  EXPECT_FALSE(driver->version.empty());
  for (size_t m = 0; m < family.modes.size(); ++m) {
    const std::optional<TDriverWrite> write = driver->units(m, row.fclk, row.baud);
    if (row.mode != m) {
      EXPECT_EQ(write, std::nullopt) << family.modes[m].label;
      continue;
    }
    ASSERT_TRUE(write.has_value()) << family.modes[m].label;
    EXPECT_EQ(family.RegisterText(m, write->units), row.register_text);
    EXPECT_EQ(
        DecimalText(FamilySettingAt(family, m, write->clock != 0 ? write->clock : row.fclk,
                                    row.baud, write->units, kTwoPercent)
                        .rate),
        row.rate);
    EXPECT_EQ(write->fault_word, row.fault_word);
  }
}

TEST(GeneratorFamilies, RegisterTextsAtTheRangeEnds) {
  struct TCase {
    const char* family;
    size_t mode;
    uint64_t units;
    const char* text;
  };
  const TCase cases[] = {
      {"avr", 0, 1, "0"},
      {"avr", 1, 4096, "4095"},
      {"avr-dx", 0, 64, "64"},
      {"avr-dx", 1, 65535, "65535"},
      {"pic", 1, 256, "255"},
      {"pic", 3, 65536, "65535"},
      {"stm32", 0, 16, "0x10"},
      {"stm32", 0, 65535, "0xFFFF"},
      {"stm32", 1, 8, "0x10"},
      {"stm32", 1, 32767, "0xFFF7"},
      {"pl011", 0, 64, "1/0"},
      {"pl011", 0, 65535 * 64, "65535/0"},
      {"pl011", 0, 65534 * 64 + 63, "65534/63"},
      {"esp32", 0, 16, "1+0/16"},
      {"esp32", 0, (1u << 24) - 1, "1048575+15/16"},
      {"16550", 0, 65535, "65535"},
      {"8051", 0, 1, "0xFF"},
      {"8051", 1, 256, "0x00"},
      {"kinetis", 0, 32, "SBR 1 BRFA 0"},
      {"kinetis", 0, 8191 * 32 + 31, "SBR 8191 BRFA 31"},
      {"sam3x", 1, 8, "CD 1 FP 0"},
      {"sam3x", 0, 65535 * 8 + 7, "CD 65535 FP 7"},
      {"samd", 0, 8, "BAUD 1 FP 0"},
      {"samd", 1, 8191 * 8 + 7, "BAUD 8191 FP 7"},
      {"nxp-lpuart", 0, 1, "1"},
      {"nxp-lpuart", 28, 8191, "8191"},
      {"stm8", 0, 16, "BRR1=0x01 BRR2=0x00"},
      {"stm8", 0, 1667, "BRR1=0x68 BRR2=0x03"},
      {"stm8", 0, 0xABCD, "BRR1=0xBC BRR2=0xAD"},
      {"stm8", 0, 65535, "BRR1=0xFF BRR2=0xFF"},
      {"stm32-lpuart", 0, 0x300, "0x300"},
      {"stm32-lpuart", 0, 0xFFFFF, "0xFFFFF"},
  };
  for (const TCase& c : cases) {
    const TGeneratorFamily& family = Family(c.family);
    EXPECT_EQ(family.RegisterText(c.mode, c.units), c.text) << c.family << " " << c.units;
  }
  // The ends themselves: one step beyond is outside each range.
  EXPECT_EQ(Family("pl011").modes[0].max_units, 65535u * 64);
  EXPECT_EQ(Family("stm32").modes[1].min_units, 8u);
  EXPECT_EQ(Family("avr-dx").modes[0].min_units, 64u);
  // LPUART: one mode per OSR from 3 to 31, dividing by OSR + 1.
  const TGeneratorFamily& lpuart = Family("nxp-lpuart");
  ASSERT_EQ(lpuart.modes.size(), 29u);
  for (size_t m = 0; m < lpuart.modes.size(); ++m) {
    EXPECT_EQ(lpuart.modes[m].label, "OSR=" + std::to_string(m + 3));
    EXPECT_EQ(lpuart.modes[m].oversampling, m + 4);
  }
  // STM32 LPUART: fck from 3 to 4096 times the rate is u from 768 to 2^20.
  EXPECT_EQ(Family("stm32-lpuart").modes[0].fraction_bits, 8u);
  EXPECT_EQ(BestSetting(Family("stm32-lpuart").modes[0], 3000000, 1000000, kTwoPercent).units,
            0x300u);
  EXPECT_EQ(BestSetting(Family("stm32-lpuart").modes[0], 4096000, 1000, kTwoPercent).units,
            0xFFFFFu);
}

TEST(GeneratorFamilies, DriversThatTruncate) {
  const TGeneratorFamily& dx = Family("avr-dx");
  EXPECT_EQ(dx.drivers.at(0).name, "DxCore/megaTinyCore");
  // 16 MHz 115200: 4 * fclk / baud = 555.6, cut to 555 (+0.10 %); the
  // nearest is 556 (-0.08 %). The driver keeps CLK2X off here.
  EXPECT_EQ(test::CleanWrite(dx.drivers.at(0).units(0, 16000000, 115200)), std::optional<uint64_t>(555));
  EXPECT_EQ(test::CleanWrite(dx.drivers.at(0).units(1, 16000000, 115200)), std::nullopt);
  // Above fclk / 16 it sets CLK2X and halves the rate.
  EXPECT_EQ(test::CleanWrite(dx.drivers.at(0).units(0, 16000000, 2000000)), std::nullopt);
  EXPECT_EQ(test::CleanWrite(dx.drivers.at(0).units(1, 16000000, 2000000)), std::optional<uint64_t>(64));
  EXPECT_EQ(test::CleanWrite(dx.drivers.at(0).units(1, 16000000, 1500001)), std::optional<uint64_t>(85));
  // Beyond the register: 80000000 stored in 16 bits, 0xB400, which the chip
  // runs.
  EXPECT_EQ(dx.drivers.at(0).units(0, 20000000, 1), TDriverWrite(0xB400, 0xB400));

  const TGeneratorFamily& esp32 = Family("esp32");
  EXPECT_EQ(esp32.drivers.at(0).name, "ESP-IDF");
  // (sclk << 4) / baud = 1107.698 cut to 1107 (+0.06 %); nearest 1108.
  EXPECT_EQ(test::CleanWrite(esp32.drivers.at(0).units(0, 8000000, 115555)), std::optional<uint64_t>(1107));
  EXPECT_EQ(BestSetting(esp32.modes[0], 8000000, 115555, kTwoPercent).units, 1108u);
  EXPECT_EQ(test::CleanWrite(esp32.drivers.at(0).units(0, 80000000, 115200)), std::optional<uint64_t>(11111));
  EXPECT_EQ(test::CleanWrite(esp32.drivers.at(0).units(0, 80000000, 80000000)), std::optional<uint64_t>(16));
  EXPECT_EQ(test::CleanWrite(esp32.drivers.at(0).units(0, 80000000, 80000001)), std::nullopt);
}

TEST(GeneratorFamilies, DriversOfNxpAndMicrochipParts) {
  // MCUXpresso UART_Init: u = 2 * clock / baud cut. K20 table, 19200 at 10.2
  // MHz: 1062.5 cut to SBR 33 BRFA 6 (the manual's row); 1063 is nearer.
  const TGeneratorFamily& kinetis = Family("kinetis");
  EXPECT_EQ(kinetis.drivers.at(0).name, "MCUXpresso");
  EXPECT_EQ(test::CleanWrite(kinetis.drivers.at(0).units(0, 10200000, 19200)), std::optional<uint64_t>(1062));
  EXPECT_EQ(BestSetting(kinetis.modes[0], 10200000, 19200, kTwoPercent).units, 1063u);
  EXPECT_EQ(test::CleanWrite(kinetis.drivers.at(0).units(0, 10200000, 110)), std::optional<uint64_t>(185454));
  // Below SBR 1 the driver checks 2 * clock / baud but writes SBR 1 with the
  // wrapped BRFA: 1 MHz, 100000 checks u 20 and programs u 52.
  EXPECT_EQ(test::CleanWrite(kinetis.drivers.at(0).units(0, 1000000, 100000)), std::optional<uint64_t>(52));
  // More than 3 % off (16 MHz / 10 MBd: u 3, 10.67 MBd), or beyond 13 bits
  // (written as a fault, so no clean write).
  EXPECT_EQ(test::CleanWrite(kinetis.drivers.at(0).units(0, 16000000, 10000000)), std::nullopt);
  EXPECT_EQ(test::CleanWrite(kinetis.drivers.at(0).units(0, 2000000000, 1)), std::nullopt);

  // ArduinoCore-sam: CD = (MCK / baud) >> 4, FP 0, OVER 0.
  const TGeneratorFamily& sam3x = Family("sam3x");
  EXPECT_EQ(test::CleanWrite(sam3x.drivers.at(0).units(0, 84000000, 115200)), std::optional<uint64_t>(45 * 8));
  EXPECT_EQ(BestSetting(sam3x.modes[0], 84000000, 115200, kTwoPercent).units, 45u * 8 + 5);
  EXPECT_EQ(test::CleanWrite(sam3x.drivers.at(0).units(1, 84000000, 115200)), std::nullopt);
  // CD above 16 bits: 0x501BD0 written, CD 0x1BD0 FP 0 read (bits 20 and 22
  // lie above FP); CD 0 is no setting.
  EXPECT_EQ(sam3x.drivers.at(0).units(0, 84000000, 1), TDriverWrite(0x1BD0 * 8, 0x501BD0));
  EXPECT_EQ(sam3x.drivers.at(0).units(0, 84000000, 6000000), std::nullopt);

  // ArduinoCore-samd: 16x, 8 * fref / (16 * baud) cut.
  const TGeneratorFamily& samd = Family("samd");
  EXPECT_EQ(test::CleanWrite(samd.drivers.at(0).units(0, 48000000, 57600)), std::optional<uint64_t>(416));
  EXPECT_EQ(BestSetting(samd.modes[0], 48000000, 57600, kTwoPercent).units, 417u);
  EXPECT_EQ(test::CleanWrite(samd.drivers.at(0).units(1, 48000000, 57600)), std::nullopt);

  // MCUXpresso LPUART_Init: 24 MHz 115200 makes 115384 Hz with OSR + 1 = 4,
  // 8, 13, 16 and 26; the tie goes to the largest, OSR=25 with SBR 8, where
  // the search over the modes keeps the first.
  const TGeneratorFamily& lpuart = Family("nxp-lpuart");
  EXPECT_EQ(test::CleanWrite(lpuart.drivers.at(0).units(22, 24000000, 115200)), std::optional<uint64_t>(8));
  for (const size_t other : {0u, 4u, 9u, 12u, 28u}) {
    EXPECT_EQ(test::CleanWrite(lpuart.drivers.at(0).units(other, 24000000, 115200)), std::nullopt) << other;
  }
  EXPECT_EQ(BestOverModes(lpuart.modes, 24000000, 115200, kTwoPercent).mode, 0u);
  // Nothing within 3 %: no setting at all.
  for (size_t m = 0; m < lpuart.modes.size(); ++m) {
    EXPECT_EQ(test::CleanWrite(lpuart.drivers.at(0).units(m, 1000000, 1000000)), std::nullopt) << m;
  }
}

TEST(CustomRegisterText, WholePartAndFraction) {
  EXPECT_EQ(CustomRegisterText({.oversampling = 16, .max_units = 100}, 26), "26");
  EXPECT_EQ(CustomRegisterText({.oversampling = 16, .fraction_bits = 4, .max_units = 1000}, 625),
            "39+1/16");
  EXPECT_EQ(CustomRegisterText({.oversampling = 16, .fraction_bits = 4, .max_units = 1000}, 624),
            "39+0/16");
  EXPECT_EQ(CustomRegisterText({.oversampling = 16, .fraction_bits = 6, .max_units = 1000}, 139),
            "2+11/64");
  EXPECT_EQ(CustomRegisterText({.oversampling = 1, .fraction_bits = 1, .max_units = 1000}, 1),
            "0+1/2");
}

// For every mode of every family whose settings are its modes' ranges: on
// random clocks and rates the search's setting is as near as any register
// value of the whole range. The two wide ranges (PL011, ESP32) take fewer
// rounds. The other searches are tried against their registers on their own.
TEST(GeneratorFamilies, NearestOverTheWholeRegisterRange) {
  std::mt19937_64 random(18);
  for (const TGeneratorFamily& family : GeneratorFamilies()) {
    if (!SettingsAreTheRanges(family)) continue;
    for (size_t m = 0; m < family.modes.size(); ++m) {
      const TGeneratorMode& mode = family.modes[m];
      const int rounds = mode.max_units - mode.min_units > 100000 ? 2 : 12;
      for (int round = 0; round < rounds; ++round) {
        const auto fclk = static_cast<int32_t>(
            std::uniform_int_distribution<int64_t>(1, 2147483647)(random) >> (round % 12));
        const auto baud = static_cast<int32_t>(
            std::uniform_int_distribution<int32_t>(1, 33554431)(random) >> (round % 24));
        const TSetting best = family.search->best(family, m, fclk, baud, kTwoPercent);
        const uint64_t trial =
            reference::NearestByTrial(mode, fclk, baud, mode.min_units, mode.max_units);
        ASSERT_EQ(best.units, trial)
            << family.name << " " << mode.label << " fclk " << fclk << " baud " << baud;
      }
    }
  }
}

// The searches of RX SCI, nRF52 and ESP32-S3 against every register value of
// the mode: no setting lies strictly nearer. The ESP32-S3's 16.7 million settings take two rounds.
TEST(GeneratorFamilies, OwnSearchesNearestOverEveryRegisterValue) {
  std::mt19937_64 random(52);
  for (const char* name : {"rx-sci", "nrf52", "esp32-s3"}) {
    const TGeneratorFamily& family = Family(name);
    const int rounds = std::string_view(name) == "esp32-s3" ? 2 : 8;
    for (size_t m = 0; m < family.modes.size(); ++m) {
      const TGeneratorMode& mode = family.modes[m];
      for (int round = 0; round < rounds; ++round) {
        const auto fclk = static_cast<int32_t>(
            std::uniform_int_distribution<int64_t>(1000000, 160000000)(random));
        const auto baud = static_cast<int32_t>(
            std::uniform_int_distribution<int32_t>(1, 4000000)(random) >> (round % 12));
        const uint64_t best = family.search->nearest(family, m, fclk, std::max(baud, 1));
        const TExactRate best_rate = family.search->rate(family, m, fclk, best);
        for (uint64_t u = mode.min_units; u <= mode.max_units; ++u) {
          if (std::string_view(name) == "esp32-s3" && u % 65536 < 16) continue;
          ASSERT_FALSE(NearerRate(family.search->rate(family, m, fclk, u), best_rate, std::max(baud, 1)))
              << name << " " << mode.label << " fclk " << fclk << " baud " << baud << " u " << u;
        }
      }
    }
  }
}

// Every generator whose register texts are read back: the families, the
// divisor table's prescalers at two widths, and custom without and with
// fraction bits.
struct TKeyedGenerator {
  std::string key;
  TGeneratorFamily generator;
};

const std::vector<TKeyedGenerator>& EveryGenerator() {
  static const std::vector<TKeyedGenerator> all = [] {
    std::vector<TKeyedGenerator> list;
    for (const TGeneratorFamily& family : GeneratorFamilies()) {
      list.push_back({std::string(family.name), family});
    }
    const TPrescalerSet every = TPrescalerSet::Of({64, 16, 8, 4});
    list.push_back({"table 8 bits", PrescalerFamily(every, *TDivisorMask::ForBits(8))});
    list.push_back({"table 16 bits", PrescalerFamily(every, *TDivisorMask::ForBits(16))});
    list.push_back({"custom k0", CustomFamily({.pre_divider = 2,
                                               .oversampling = 16,
                                               .fraction_bits = 0,
                                               .min_whole = 3,
                                               .max_whole = 70000})});
    list.push_back(
        {"custom k4",
         CustomFamily(
             {.oversampling = 16, .fraction_bits = 4, .min_whole = 1, .max_whole = 4095})});
    list.push_back(
        {"custom k6",
         CustomFamily(
             {.oversampling = 8, .fraction_bits = 6, .min_whole = 2, .max_whole = 100000})});
    return list;
  }();
  return all;
}

const TGeneratorFamily& Generator(std::string_view key) {
  for (const TKeyedGenerator& g : EveryGenerator()) {
    if (g.key == key) return g.generator;
  }
  throw std::runtime_error("no generator " + std::string(key));
}

// The settings of mode m a round trip visits. A contiguous range (the
// formula's): every setting of a range up to 2^16 long, else both ends, their
// neighbours and an even spread. Any other search says itself what a setting
// is: its fastest, and its nearest over clocks and rates from 1 Hz to the
// largest (which reach the slow end).
std::vector<uint64_t> SettingsToVisit(const TGeneratorFamily& family, size_t m) {
  std::vector<uint64_t> units;
  if (!SettingsAreTheRanges(family)) {
    units.push_back(family.search->fastest(family, m));
    for (int64_t fclk = 1; fclk <= 2147483647; fclk = fclk * 3 + 7) {
      for (int64_t baud = 1; baud <= 33554431; baud = baud * 3 + 1) {
        units.push_back(
            family.search->nearest(family, m, static_cast<int32_t>(fclk), static_cast<int32_t>(baud)));
      }
      units.push_back(family.search->nearest(family, m, 2147483647, 1));
    }
    return units;
  }
  const TGeneratorMode& mode = family.modes[m];
  const uint64_t span = mode.max_units - mode.min_units;
  if (span <= (uint64_t{1} << 16)) {
    for (uint64_t u = mode.min_units; u <= mode.max_units; ++u) units.push_back(u);
    return units;
  }
  units = {mode.min_units, mode.min_units + 1, mode.max_units - 1, mode.max_units};
  for (uint64_t i = 1; i < 1000; ++i) units.push_back(mode.min_units + span / 1000 * i + i % 97);
  return units;
}

// parse_register inverts register_text on every mode of every generator.
TEST(ParseRegister, EveryGeneratorReadsItsOwnRegisterText) {
  for (const TKeyedGenerator& g : EveryGenerator()) {
    ASSERT_NE(g.generator.parse_register, nullptr) << g.key;
    for (size_t m = 0; m < g.generator.modes.size(); ++m) {
      for (const uint64_t u : SettingsToVisit(g.generator, m)) {
        const std::string text = g.generator.RegisterText(m, u);
        ASSERT_EQ(ParseRegister(g.generator, m, text), std::optional<uint64_t>(u))
            << g.key << " " << g.generator.modes[m].label << " '" << text << "'";
      }
    }
  }
}

// A register value as a board holds it, typed as register_text writes it or
// in another form the family takes, comes out at the rate of the manual's
// example (or of the formula at that clock).
TEST(ParseRegister, BoardsRegisterValuesAtTheirRates) {
  const struct {
    const char* key;
    size_t mode;
    int32_t fclk;
    int32_t baud;
    const char* text;
    const char* rate;
  } cases[] = {
      {"stm32", 0, 72000000, 115200, "0x271", "115200.00"},  // RM0008: USARTDIV 39.0625
      {"stm32", 0, 72000000, 115200, "0X0271", "115200.00"},
      {"stm32", 0, 72000000, 115200, "625", "115200.00"},
      {"stm32", 1, 72000000, 115200, "0x4e1", "115200.00"},  // RM0351 OVER8=1
      {"stm32", 1, 72000000, 115200, "1249", "115200.00"},
      {"avr", 1, 16000000, 57600, "34", "57142.86"},
      {"avr", 1, 16000000, 57600, "0x22", "57142.86"},
      {"avr-dx", 0, 16000000, 115200, "556", "115107.91"},
      {"pic", 0, 16000000, 9600, "25", "9615.38"},
      {"pic", 3, 32000000, 115200, "0x44", "115942.03"},
      {"pl011", 0, 4000000, 115200, "2/11", "115107.91"},
      {"pl011", 0, 125000000, 115200, "67/52", "115207.37"},  // RP2040
      {"esp32", 0, 8000000, 115555, "69+4/16", "115523.47"},
      {"16550", 0, 1843200, 2000, "58", "1986.21"},  // TL16C550C
      {"16550", 0, 1843200, 50, "0x900", "50.00"},
      {"8051", 0, 11059200, 9600, "0xFD", "9600.00"},  // C501 table
      {"8051", 0, 11059200, 9600, "0xfd", "9600.00"},
      {"8051", 1, 11059200, 19200, "253", "19200.00"},
      {"8051", 0, 11059200, 1200, "0xE8", "1200.00"},
      {"kinetis", 0, 10200000, 19200, "SBR 33 BRFA 6", "19209.04"},  // K20 table
      {"sam3x", 0, 50000000, 38400, "CD 81 FP 0", "38580.25"},
      {"samd", 0, 48000000, 57600, "BAUD 52 FP 0", "57692.31"},
      {"nxp-lpuart", 22, 24000000, 115200, "8", "115384.62"},         // OSR=25: 26x
      {"stm8", 0, 16000000, 9600, "BRR1=0x68 BRR2=0x03", "9598.08"},  // UART_DIV 0x683
      {"stm8", 0, 16000000, 9600, "BRR1=0X68 BRR2=0x3", "9598.08"},
      {"stm32-lpuart", 0, 32768, 9600, "0x369", "9608.94"},
      {"stm32-lpuart", 0, 32768, 9600, "873", "9608.94"},
      // UM10360 Example 2, and the flowchart's 1 + 1/2 written with MULVAL 4
      // and 14: the same ratio, the same rate.
      {"lpc", 0, 12000000, 115200, "DLM 0 DLL 4 DIVADDVAL 5 MULVAL 8", "115384.62"},
      {"lpc", 0, 12000000, 9600, "DLM 0 DLL 52 DIVADDVAL 1 MULVAL 2", "9615.38"},
      {"lpc", 0, 12000000, 9600, "DLM 0 DLL 52 DIVADDVAL 2 MULVAL 4", "9615.38"},
      {"lpc", 0, 12000000, 9600, "DLM 0 DLL 52 DIVADDVAL 7 MULVAL 14", "9615.38"},
      {"lpc", 0, 14745600, 9600, "DLM 0 DLL 96 DIVADDVAL 0 MULVAL 5", "9600.00"},
      {"lpc", 0, 60000000, 300, "DLM 48 DLL 212 DIVADDVAL 0 MULVAL 1", "300.00"},
      {"samd-arith", 0, 48000000, 115200, "BAUD 63019", "115219.12"},
      {"samd-arith", 0, 48000000, 9600, "BAUD 0", "3000000.00"},
      {"samd-arith", 0, 48000000, 9600, "BAUD 0xFEB6", "15106.20"},
      {"table 8 bits", 1, 16000000, 9600, "103", "9615.38"},  // prescaler 16
      {"table 8 bits", 1, 16000000, 9600, "0x67", "9615.38"},
      {"custom k4", 0, 16000000, 115200, "8+11/16", "115107.91"},
      {"custom k0", 0, 16000000, 9600, "0x34", "9615.38"},  // P 2, S 16: 52
  };
  for (const auto& c : cases) {
    const TGeneratorFamily& g = Generator(c.key);
    const std::optional<uint64_t> u = ParseRegister(g, c.mode, c.text);
    ASSERT_TRUE(u.has_value()) << c.key << " '" << c.text << "'";
    const TSetting s = FamilySettingAt(g, c.mode, c.fclk, c.baud, *u, kTwoPercent);
    EXPECT_EQ(DecimalText(s.rate), c.rate) << c.key << " '" << c.text << "'";
  }
}

// What no register of the mode holds, or what is not written as the family
// writes it, is refused.
TEST(ParseRegister, Refusals) {
  const struct {
    const char* key;
    size_t mode;
    const char* text;
    const char* reason;
  } cases[] = {
      // Malformed.
      {"avr", 0, "", "empty"},
      {"avr", 0, " 16", "blank before"},
      {"avr", 0, "16 ", "blank after"},
      {"avr", 0, "1 6", "blank inside"},
      {"avr", 0, "16\n", "line end"},
      {"avr", 0, "+16", "sign"},
      {"avr", 0, "-1", "sign"},
      {"avr", 0, "16.0", "decimal point"},
      {"avr", 0, "1e1", "exponent"},
      {"avr", 0, "0x", "prefix without digits"},
      {"avr", 0, "x10", "prefix without its 0"},
      {"avr", 0, "0x1G", "no hexadecimal digit"},
      {"avr", 0, "10h", "suffix"},
      {"stm32", 0, "0x-271", "sign after the prefix"},
      {"stm32", 0, "0 x271", "blank in the prefix"},
      {"stm32", 0, "0xx271", "prefix twice"},
      {"8051", 0, "FD", "hexadecimal without prefix"},
      {"pl011", 0, "2 / 11", "blanks around the slash"},
      {"pl011", 0, "2/", "no FBRD"},
      {"pl011", 0, "/11", "no IBRD"},
      {"pl011", 0, "2/11/0", "a third field"},
      {"pl011", 0, "2,11", "another separator"},
      {"pl011", 0, "0x2/11", "hexadecimal in a field written in decimal"},
      {"esp32", 0, "69+4/8", "denominator not 2^4"},
      {"esp32", 0, "69+4", "no denominator"},
      {"esp32", 0, "69", "whole part alone with fraction bits"},
      {"esp32", 0, "69 + 4/16", "blanks"},
      {"kinetis", 0, "SBR 33  BRFA 6", "two blanks"},
      {"kinetis", 0, "sbr 33 brfa 6", "names in lower case"},
      {"kinetis", 0, "SBR33 BRFA 6", "no blank after the name"},
      {"kinetis", 0, "BRFA 6 SBR 33", "fields swapped"},
      {"kinetis", 0, "SBR 33", "a field missing"},
      {"sam3x", 0, "CD 81 FP 0x0", "hexadecimal in a field written in decimal"},
      {"samd", 0, "BAUD 52 FP -0", "sign"},
      {"stm8", 0, "BRR1=68 BRR2=03", "no prefix"},
      {"stm8", 0, "BRR1=0x68,BRR2=0x03", "another separator"},
      {"stm8", 0, "BRR2=0x03 BRR1=0x68", "registers swapped"},
      {"lpc", 0, "DLM 0 DLL 4 DIVADDVAL 5", "MULVAL missing"},
      {"lpc", 0, "DLM 0 DLL 4 DIVADDVAL 5 MULVAL 8 ", "blank after"},
      {"samd-arith", 0, "16", "the name missing"},
      {"samd-arith", 0, "BAUD  16", "two blanks"},
      {"custom k4", 0, "39.0625", "a decimal fraction"},
      // Overflow: a field beyond its register is refused, never wrapped.
      {"avr", 0, "4294967297", "2^32 + 1"},
      {"avr", 0, "18446744073709551617", "2^64 + 1"},
      {"avr", 0, "0x100000001", "2^32 + 1"},
      {"stm32", 0, "0x10000", "BRR beyond 16 bits"},
      {"stm32", 0, "0x100000271", "0x271 beyond 32 bits"},
      {"pl011", 0, "2/75", "FBRD beyond 6 bits (75 = 64 + 11)"},
      {"pl011", 0, "65538/11", "IBRD beyond 16 bits"},
      {"esp32", 0, "1+16/16", "FRAG beyond 4 bits"},
      {"esp32", 0, "1048576+0/16", "CLKDIV beyond 20 bits"},
      {"8051", 0, "0x100", "TH1 beyond 8 bits"},
      {"8051", 0, "256", "TH1 beyond 8 bits"},
      {"kinetis", 0, "SBR 8192 BRFA 0", "SBR beyond 13 bits"},
      {"kinetis", 0, "SBR 1 BRFA 32", "BRFA beyond 5 bits"},
      {"sam3x", 0, "CD 65536 FP 0", "CD beyond 16 bits"},
      {"sam3x", 1, "CD 1 FP 8", "FP beyond 3 bits"},
      {"samd", 0, "BAUD 8192 FP 0", "BAUD beyond 13 bits"},
      {"samd", 1, "BAUD 1 FP 8", "FP beyond 3 bits"},
      {"stm8", 0, "BRR1=0x100 BRR2=0x00", "BRR1 beyond 8 bits"},
      {"stm8", 0, "BRR1=0x01 BRR2=0x100", "BRR2 beyond 8 bits"},
      {"stm32-lpuart", 0, "0x100000", "BRR beyond 20 bits"},
      {"stm32-lpuart", 0, "0x10000000300", "0x300 beyond 32 bits"},
      {"lpc", 0, "DLM 256 DLL 0 DIVADDVAL 0 MULVAL 1", "DLM beyond 8 bits"},
      {"lpc", 0, "DLM 0 DLL 260 DIVADDVAL 0 MULVAL 1", "DLL beyond 8 bits"},
      {"lpc", 0, "DLM 0 DLL 4294967300 DIVADDVAL 0 MULVAL 1", "DLL beyond 32 bits"},
      {"lpc", 0, "DLM 0 DLL 4 DIVADDVAL 5 MULVAL 16", "MULVAL beyond 4 bits"},
      {"samd-arith", 0, "BAUD 65536", "BAUD beyond 16 bits"},
      {"samd-arith", 0, "BAUD 0x10000", "BAUD beyond 16 bits"},
      {"table 16 bits", 0, "18446744073709551616", "2^64"},
      // Outside the mode's range.
      {"avr", 0, "4096", "UBRR 12 bits"},
      {"avr-dx", 0, "63", "BAUD below 64"},
      {"avr-dx", 1, "65536", "BAUD 16 bits"},
      {"pic", 0, "256", "SPBRG 8 bits"},
      {"pic", 1, "0x100", "SPBRG 8 bits"},
      {"pic", 2, "65536", "SPBRGH:SPBRG 16 bits"},
      {"stm32", 0, "0xF", "USARTDIV below 1"},
      {"stm32", 0, "15", "USARTDIV below 1"},
      {"stm32", 1, "0x7", "USARTDIV below 1"},
      {"stm32", 1, "0x18", "BRR[3] set with OVER8=1"},
      {"stm32", 1, "0xFFFF", "BRR[3] set with OVER8=1"},
      {"stm32", 1, "24", "BRR[3] set with OVER8=1 (0x18)"},
      {"pl011", 0, "0/63", "IBRD 0"},
      {"pl011", 0, "65535/1", "FBRD above 0 with IBRD 65535"},
      {"esp32", 0, "0+15/16", "whole part 0"},
      {"16550", 0, "0", "divisor 0"},
      {"16550", 0, "65536", "divisor 16 bits"},
      {"kinetis", 0, "SBR 0 BRFA 31", "SBR 0 stops the generator"},
      {"sam3x", 0, "CD 0 FP 7", "CD 0 stops the generator"},
      {"samd", 1, "BAUD 0 FP 1", "BAUD below 1"},
      {"nxp-lpuart", 0, "0", "SBR 0"},
      {"nxp-lpuart", 28, "8192", "SBR 13 bits"},
      {"stm8", 0, "BRR1=0x00 BRR2=0x0F", "UART_DIV below 16"},
      {"stm32-lpuart", 0, "0x2FF", "LPUARTDIV below 0x300"},
      {"stm32-lpuart", 0, "767", "LPUARTDIV below 0x300"},
      {"lpc", 0, "DLM 0 DLL 0 DIVADDVAL 0 MULVAL 1", "DL 0"},
      {"lpc", 0, "DLM 0 DLL 2 DIVADDVAL 1 MULVAL 2", "a fraction with DL below 3"},
      {"lpc", 0, "DLM 0 DLL 4 DIVADDVAL 5 MULVAL 5", "DIVADDVAL not below MULVAL"},
      {"lpc", 0, "DLM 0 DLL 4 DIVADDVAL 8 MULVAL 5", "DIVADDVAL not below MULVAL"},
      {"lpc", 0, "DLM 0 DLL 4 DIVADDVAL 0 MULVAL 0", "MULVAL 0"},
      {"table 8 bits", 0, "256", "bdiv beyond the mask"},
      {"custom k0", 0, "2", "below the whole part's minimum"},
      {"custom k0", 0, "70001", "above the whole part's maximum"},
      {"custom k4", 0, "4095+1/16", "a fraction at the whole part's maximum"},
      {"custom k4", 0, "0+15/16", "below the whole part's minimum"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseRegister(Generator(c.key), c.mode, c.text), std::nullopt)
        << c.key << " mode " << c.mode << " '" << c.text << "': " << c.reason;
  }
  // No parser, or no such mode: NXP LPUART's modes end at OSR=31 (33x
  // would be OSR=32).
  const TGeneratorFamily& lpuart = Family("nxp-lpuart");
  EXPECT_EQ(ParseRegister(lpuart, lpuart.modes.size() - 1, "1"), std::optional<uint64_t>(1));
  EXPECT_EQ(ParseRegister(lpuart, lpuart.modes.size(), "1"), std::nullopt);
  TGeneratorFamily without = Family("avr");
  without.parse_register = nullptr;
  EXPECT_EQ(ParseRegister(without, 0, "16"), std::nullopt);
}

// NXP LPC: a board may hold any pair DIVADDVAL < MULVAL <= 15; each reads as
// the setting whose text writes the same ratio in lowest terms (0 as 0/1),
// and DL 1 and 2 take no fraction.
TEST(ParseRegister, LpcEveryPairAsItsLowestTerms) {
  const TGeneratorFamily& lpc = Family("lpc");
  for (const uint32_t dl : {1u, 2u, 3u, 255u, 256u, 65535u}) {
    const std::string divisor =
        "DLM " + std::to_string(dl >> 8) + " DLL " + std::to_string(dl & 255);
    for (uint32_t mul = 1; mul <= 15; ++mul) {
      for (uint32_t add = 0; add < mul; ++add) {
        const std::string text =
            divisor + " DIVADDVAL " + std::to_string(add) + " MULVAL " + std::to_string(mul);
        const std::optional<uint64_t> u = ParseRegister(lpc, 0, text);
        if (dl < 3 && add > 0) {
          EXPECT_EQ(u, std::nullopt) << text;
          continue;
        }
        ASSERT_TRUE(u.has_value()) << text;
        uint32_t a = 0;
        uint32_t m = 0;
        const std::string written = lpc.RegisterText(0, *u);
        ASSERT_EQ(
            std::sscanf(written.c_str(), (divisor + " DIVADDVAL %u MULVAL %u").c_str(), &a, &m), 2)
            << text << " -> " << written;
        EXPECT_EQ(a * mul, add * m) << text << " -> " << written;
        EXPECT_EQ(std::gcd(a, m), add == 0 ? m : 1u) << text << " -> " << written;
        EXPECT_EQ(m == 1, add == 0) << text << " -> " << written;
      }
    }
  }
}

// Texts near each family's own, one character changed, put in or taken out:
// whatever is read is a setting of the mode whose text reads back to it.
TEST(ParseRegister, WhatIsReadIsASetting) {
  std::mt19937 random(5);
  constexpr std::string_view kAlphabet = "0123456789abcdefxABCDEFX +-/=,.BDLMRSU\t";
  for (const TKeyedGenerator& g : EveryGenerator()) {
    for (size_t m = 0; m < g.generator.modes.size(); m += 7) {
      const std::vector<uint64_t> settings = SettingsToVisit(g.generator, m);
      for (int round = 0; round < 300; ++round) {
        std::string text = g.generator.RegisterText(m, settings[random() % settings.size()]);
        const size_t at = random() % (text.size() + 1);
        const char c = kAlphabet[random() % kAlphabet.size()];
        switch (random() % 3) {
          case 0:
            if (at < text.size()) text[at] = c;
            break;
          case 1:
            text.insert(at, 1, c);
            break;
          default:
            if (at < text.size()) text.erase(at, 1);
        }
        const std::optional<uint64_t> u = ParseRegister(g.generator, m, text);
        if (!u) continue;
        ASSERT_EQ(ParseRegister(g.generator, m, g.generator.RegisterText(m, *u)), u)
            << g.key << " '" << text << "'";
        if (SettingsAreTheRanges(g.generator)) {
          EXPECT_GE(*u, g.generator.modes[m].min_units) << g.key << " '" << text << "'";
          EXPECT_LE(*u, g.generator.modes[m].max_units) << g.key << " '" << text << "'";
        }
      }
    }
  }
}

}  // namespace
}  // namespace veltrano
