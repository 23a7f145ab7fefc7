// Espressif ESP32 UART: the family esp32, its driver ESP-IDF; esp32-s3
// (below) has a pre-divider and its own search.
#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generators/family_rows.hpp"
#include "generators/registers.hpp"
#include "generators/search.hpp"
#include "numbers/exact_arithmetic.hpp"
#include "veltrano/generators/baud_generators.hpp"

namespace veltrano::rows {
namespace {

using namespace registers;

// ESP32 UART: baud = sclk / (CLKDIV + FRAG / 16), CLKDIV 20 bits, FRAG 4
// bits, sclk the APB clock (80 MHz) or REF_TICK. The whole part is kept at 1
// or more: below it the rate would exceed the clock. The S3/C3 parts have a
// 12-bit whole part and a pre-divider sclk_div_num + 1: the family esp32-s3.
constexpr std::array kEsp32Modes{
    TGeneratorMode{.label = "CLKDIV",
                   .oversampling = 1,
                   .fraction_bits = 4,
                   .min_units = 16,
                   .max_units = (uint64_t{1} << 24) - 1},
};

// ESP-IDF's uart_ll_set_baudrate (components/hal/esp32/include/hal/uart_ll.h,
// read at 01b912a9 and in v5.3.1): clk_div = (sclk << 4) / baud in 32-bit
// unsigned arithmetic, so that sclk << 4 wraps from 2^28 Hz; div_int =
// clk_div >> 4 into the 20-bit bitfield UART_CLKDIV, which keeps its low 20
// bits (below sclk / 2^20 baud, 76 baud at 80 MHz), div_frag = clk_div & 15.
// Nothing is checked: div_int 0 (baud above sclk, above 1 Mbaud at 1 MHz) is
// written too. The TRM gives the divider as UART_CLKDIV + UART_CLKDIV_FRAG /
// 16 and no reading of a whole part 0; the nearest documented setting,
// UART_CLKDIV 1 FRAG 0 (one clock a bit, the fastest), stands for it. A
// fault write's word is clk_div as the driver computes it.
constexpr uint64_t kEsp32WholeBits = 20;

// The call a firmware makes to have ESP-IDF program a rate, on any of its
// chips: esp_err_t uart_set_baudrate(uart_port_t uart_num, uint32_t
// baudrate) in driver/uart.h (components/esp_driver_uart/include, read at
// 0458add6; the same declaration in the older components/driver), the port
// UART_NUM_0 to UART_NUM_MAX - 1 (uart_port_t an int, hal/uart_types.h). It
// reaches uart_ll_set_baudrate with the port's source clock.
constexpr std::string_view kEspIdfCall = "uart_set_baudrate(UART_NUM_{n}, {baud});";
std::optional<TDriverWrite> EspIdfUnits(size_t mode, int32_t fclk, int32_t baud) {
  const uint32_t clk_div = (static_cast<uint32_t>(fclk) << 4) / static_cast<uint32_t>(baud);
  const uint64_t whole = (clk_div >> 4) & ((uint64_t{1} << kEsp32WholeBits) - 1);
  const uint64_t read = whole == 0 ? kEsp32Modes[mode].min_units : (whole << 4) | (clk_div & 15);
  const bool wrapped = (static_cast<uint64_t>(fclk) << 4) > UINT32_MAX;
  if (read != clk_div || wrapped) return TDriverWrite(read, clk_div);
  return read;
}

// arduino-esp32's uartBegin and uartSetBaudRate (cores/esp32/esp32-hal-uart.c
// at a509e2b, 3.1.x, pull 10643): on a chip with REF_TICK and no XTAL source
// (SOC_UART_SUPPORT_REF_TICK: the ESP32 and ESP32-S2) a rate of at most
// REF_TICK_BAUDRATE_LIMIT = 250000 runs from REF_TICK, 1 MHz, a higher one
// from APB (the clock given), each through ESP-IDF's uart_ll_set_baudrate
// (EspIdfUnits). Before a509e2b uartBegin tested baudrate <= 250000 alike
// and uartSetBaudRate kept the clock; 2.x ran APB always. Later releases
// (0cc8eab, pull 11191: setClockSource; pull 11747) keep the rule where the
// sketch selects no clock. The scaling of the rate where APB is below
// 80 MHz (2.x's _get_effective_baudrate) is not followed: APB is taken at
// the clock given.
constexpr int32_t kRefTickLimit = 250000;
constexpr int32_t kRefTickHz = 1000000;
std::optional<TDriverWrite> ArduinoEsp32Units(size_t mode, int32_t fclk, int32_t baud) {
  if (baud > kRefTickLimit) return EspIdfUnits(mode, fclk, baud);
  std::optional<TDriverWrite> write = EspIdfUnits(mode, kRefTickHz, baud);
  write->clock = kRefTickHz;
  return write;
}

// ---------------------------------------------------------------------------
// Espressif ESP32-S3 and ESP32-C3 UART: baud = SCLK / ((SCLK_DIV_NUM + 1) *
// (CLKDIV + FRAG / 16)), SCLK the chosen source (APB 80 MHz, XTAL 40 MHz,
// ...), SCLK_DIV_NUM 8 bits, CLKDIV 12 bits from 1, FRAG 4 bits. With
// p = SCLK_DIV_NUM + 1 and d = 16 * CLKDIV + FRAG: baud = 16 * SCLK / (p * d),
// and a setting is u = (p - 1) * 65536 + d.
constexpr uint64_t kEspMaxPreDivider = 256;
constexpr uint64_t kEspMinDivisor = 16;     // CLKDIV 1, FRAG 0
constexpr uint64_t kEspMaxDivisor = 65535;  // CLKDIV 4095, FRAG 15
constexpr uint64_t kEspDivisorSpan = 65536;

constexpr uint64_t EspUnits(uint64_t p, uint64_t d) {
  return (p - 1) * kEspDivisorSpan + d;
}

constexpr std::array kEsp32S3Modes{
    TGeneratorMode{.label = "CLKDIV",
                   .oversampling = 1,
                   .fraction_bits = 4,
                   .min_units = EspUnits(1, kEspMinDivisor),
                   .max_units = EspUnits(kEspMaxPreDivider, kEspMaxDivisor)},
};

std::string EspText(const TGeneratorMode&, uint64_t u) {
  const uint64_t d = u % kEspDivisorSpan;
  return "SCLK_DIV_NUM " + Decimal(u / kEspDivisorSpan) + " CLKDIV " + Decimal(d >> 4) + " FRAG " +
         Decimal(d & 15);
}

// "SCLK_DIV_NUM 1 CLKDIV 347 FRAG 4": 0..255, 1..4095, 0..15, each in
// decimal without a leading zero.
std::optional<uint64_t> EspParse(const TGeneratorMode& mode, std::string_view text) {
  TRegisterReader r(text);
  r.Word("SCLK_DIV_NUM ");
  const uint64_t num = r.Whole(kEspMaxPreDivider - 1);
  r.Word(" CLKDIV ");
  const uint64_t whole = r.Whole(kEspMaxDivisor >> 4);
  r.Require(whole != 0);
  r.Word(" FRAG ");
  const uint64_t frag = r.Whole(15);
  return r.Setting(EspUnits(num + 1, (whole << 4) | frag), mode);
}

// rate = 16 * SCLK / (p * d): below 2^36 over below 2^24.
TExactRate EspRate(const TGeneratorFamily&, size_t, int32_t fclk, uint64_t u) {
  return {.units = u,
          .num = int64_t{fclk} * 16,
          .den = (u / kEspDivisorSpan + 1) * (u % kEspDivisorSpan)};
}

// For each pre-divider p the nearest d is a neighbour of the ideal
// 16 * SCLK / (p * baud), clamped to the register; p runs up and the lower
// rate comes first, and only a strictly nearer rate replaces the best: on a
// tie the smaller SCLK_DIV_NUM, then the lower rate.
uint64_t EspNearest(const TGeneratorFamily& family, size_t mode, int32_t fclk, int32_t baud) {
  if (fclk <= 0) return EspUnits(kEspMaxPreDivider, kEspMaxDivisor);  // the smallest magnitude
  uint64_t best = 0;
  TExactRate best_rate;
  for (uint64_t p = 1; p <= kEspMaxPreDivider; ++p) {
    const uint64_t ideal = 16 * static_cast<uint64_t>(fclk) / (p * static_cast<uint64_t>(baud));
    for (const uint64_t d : {ideal + 1, ideal}) {
      const TExactRate rate =
          EspRate(family, mode, fclk, EspUnits(p, std::clamp(d, kEspMinDivisor, kEspMaxDivisor)));
      if (best == 0 || NearerRate(rate, best_rate, baud)) {
        best = rate.units;
        best_rate = rate;
      }
    }
  }
  return best;
}

uint64_t EspFastest(const TGeneratorFamily&, size_t) {
  return EspUnits(1, kEspMinDivisor);
}

std::vector<std::string> EspDescription(const TGeneratorFamily&, size_t) {
  return {"SCLK_DIV_NUM 0..255, CLKDIV 1..4095, FRAG 0..15"};
}

constexpr TGeneratorSearch kEspSearch = search::StepSearch({
    .rate = EspRate,
    .nearest = EspNearest,
    .fastest = EspFastest,
    .describe = EspDescription,
    .rule = "baud = SCLK / ((SCLK_DIV_NUM+1) * (CLKDIV + FRAG/16)), searched over\n"
            "every pre-divider; on a tie the smaller SCLK_DIV_NUM, then the lower rate",
});

// ESP-IDF's uart_ll_set_baudrate for these parts (components/hal/esp32s3/
// include/hal/uart_ll.h in v5.3.1; esp32c3 alike): the smallest pre-divider
// sclk_div = ceil(sclk / (4095 * baud)) (the product in 64 bits; the 2020
// version, 002cd296, took it in 32 bits) that keeps CLKDIV within 12 bits,
// then clk_div = (sclk << 4) / (baud * sclk_div) in 32 bits (sclk << 4 wraps
// from 2^28 Hz), CLKDIV = clk_div >> 4, FRAG = clk_div & 15 and SCLK_DIV_NUM
// = sclk_div - 1 into its 8-bit field, which keeps the low 8 bits (below
// 77 baud at 80 MHz: 50 baud writes 390 for 134). Nothing is checked: a
// CLKDIV of 0 (baud above sclk) is written too, and as for the ESP32 the
// nearest documented setting, CLKDIV 1 FRAG 0, stands for it. A fault
// write's word is (sclk_div - 1) * 65536 + clk_div as the driver computes
// them. Nothing where sclk is 0 (the driver aborts).
std::optional<TDriverWrite> EspIdfS3Units(size_t, int32_t fclk, int32_t baud) {
  if (fclk <= 0) return std::nullopt;
  const auto f = static_cast<uint64_t>(fclk);
  const auto b = static_cast<uint64_t>(baud);
  const uint64_t span = (kEspMaxDivisor >> 4) * b;
  const uint64_t p = (f + span - 1) / span;
  const uint32_t clk_div = static_cast<uint32_t>(f << 4) / static_cast<uint32_t>(b * p);
  const uint64_t read_p = ((p - 1) & (kEspMaxPreDivider - 1)) + 1;
  const uint64_t whole = (clk_div >> 4) & (kEspMaxDivisor >> 4);
  const uint64_t read_d = whole == 0 ? kEspMinDivisor : (whole << 4) | (clk_div & 15);
  const bool wrapped = (f << 4) > UINT32_MAX;
  if (read_p != p || read_d != clk_div || wrapped) {
    return TDriverWrite(EspUnits(read_p, read_d), (p - 1) * kEspDivisorSpan + clk_div);
  }
  return EspUnits(p, read_d);
}

// The ESP32 UART's statements, in the names of ESP-IDF's register
// structure (components/soc/esp32/include/soc/uart_struct.h: uart_dev_t
// UART0..UART2, clk_div.div_int bits 19:0 and clk_div.div_frag bits 23:20)
// and in the order uart_ll_set_baudrate writes them (hal/esp32 uart_ll.h,
// 01b912a9): the whole part, then the fraction; each a bit field, so the
// rest of the register is kept.
//   CLKDIV 694+7/16 -> UART{n}.clk_div.div_int = 694; UART{n}.clk_div.div_frag = 7;
std::vector<TCodeLine> Esp32Code(size_t, uint64_t units) {
  return {{.target = "UART{n}.clk_div.div_int", .value = units >> 4, .hex_digits = 0},
          {.target = "UART{n}.clk_div.div_frag", .value = units & 15, .hex_digits = 0}};
}

constexpr std::array<const TReceiverModel*, 1> kEsp32Receivers{&kMiddle16Receiver};

TGeneratorFamily Esp32Family() {
  return {
      .name = "esp32",
      .title = "ESP32 UART: CLKDIV, 20-bit whole part and 4-bit fraction",
      .manual =
          "ESP32 Technical Reference Manual, UART: UART_CLKDIV_REG (UART_CLKDIV, "
          "UART_CLKDIV_FRAG)",
      .register_name = "CLKDIV",
      .modes = Modes(kEsp32Modes),
      .register_text = CustomRegisterText,
      .drivers = {{.name = "ESP-IDF",
                   .version = "hal/esp32 uart_ll.h; v5.3.1 (also at 01b912a9)",
                   .units = EspIdfUnits,
                   .word_digits = 6,
                   .code_call = kEspIdfCall},
                  {.name = "arduino-esp32",
                   .version = "REF_TICK to 250000 Bd, APB above; 3.1 (a509e2b)",
                   .units = ArduinoEsp32Units,
                   .word_digits = 6}},
      .parse_register = CustomParse,
      // The TRM prints no receiver sampling.
      .receivers = kEsp32Receivers,
      .code = Esp32Code,
  };
}

// The ESP32-S3/C3 UART's statements, in the names of ESP-IDF's register
// structure (components/soc/esp32s3/include/soc/uart_struct.h, esp32c3
// alike: clkdiv.clkdiv bits 11:0, clkdiv.clkdiv_frag bits 23:20,
// clk_conf.sclk_div_num bits 19:12) and in the order uart_ll_set_baudrate
// writes them (hal/esp32s3 uart_ll.h, v5.3.1): the whole part, the
// fraction, then the pre-divider; each a bit field, so the rest of each
// register is kept.
//   SCLK_DIV_NUM 1 CLKDIV 347 FRAG 4 -> UART{n}.clkdiv.clkdiv = 347; ...clkdiv_frag = 4;
//     UART{n}.clk_conf.sclk_div_num = 1;
std::vector<TCodeLine> Esp32S3Code(size_t, uint64_t units) {
  const uint64_t d = units % kEspDivisorSpan;
  return {{.target = "UART{n}.clkdiv.clkdiv", .value = d >> 4, .hex_digits = 0},
          {.target = "UART{n}.clkdiv.clkdiv_frag", .value = d & 15, .hex_digits = 0},
          {.target = "UART{n}.clk_conf.sclk_div_num",
           .value = units / kEspDivisorSpan,
           .hex_digits = 0}};
}

constexpr std::array<const TReceiverModel*, 1> kEsp32S3Receivers{&kMiddle16Receiver};

TGeneratorFamily Esp32S3Family() {
  return {
      .name = "esp32-s3",
      .title = "ESP32-S3/C3 UART: SCLK_DIV_NUM pre-divider, CLKDIV 12 bits, FRAG 4 bits",
      .manual =
          "ESP32-S3 and ESP32-C3 Technical Reference Manuals, UART: Baud Rate "
          "Generation (UART_CLK_CONF_REG SCLK_DIV_NUM, UART_CLKDIV_REG)",
      .register_name = "SCLK_DIV_NUM/CLKDIV",
      .modes = Modes(kEsp32S3Modes),
      .register_text = EspText,
      .drivers = {{.name = "ESP-IDF",
                   .version = "hal/esp32s3 uart_ll.h; v5.3.1",
                   .units = EspIdfS3Units,
                   .word_digits = 7,
                   .code_call = kEspIdfCall}},
      .search = &kEspSearch,
      .parse_register = EspParse,
      // The technical reference manuals print no receiver sampling.
      .receivers = kEsp32S3Receivers,
      .code = Esp32S3Code,
  };
}

// ESP8266 UART: baud = fclk / CLKDIV, a whole divider (UART_CLKDIV, the
// esp8266/Arduino core's USD register at 0x60000014, esp8266_peri.h 1368a82);
// its width was not found in Espressif's manuals: 20 bits, as code that
// masks it with 0xFFFFF takes it (secondhand), CLKDIV 1 to 1048575.
constexpr std::array kEsp8266Modes{
    TGeneratorMode{.label = "CLKDIV", .oversampling = 1, .min_units = 1, .max_units = 0xFFFFF},
};

// The esp8266/Arduino core's uart_set_baudrate (cores/esp8266/uart.cpp,
// 0a25866): CLKDIV = ESP8266_CLOCK / baud cut, the 80 MHz it assumes being
// the clock given here. A quotient of 0 (a rate above the clock) or beyond
// the 20 bits the field is taken to hold has no documented reading: none.
// The call a firmware makes to have the core program a rate: void
// uart_set_baudrate(uart_t* uart, int baud_rate) in cores/esp8266/uart.h
// (read at 007e495e), on the handle uart_init(UART0 or UART1, ...)
// returned, which the core keeps per UART and the call names `uart`.
constexpr std::string_view kEsp8266CoreCall =
    "uart_set_baudrate(uart, {baud});  /* uart: uart_init's handle of UART{n} */";

std::optional<TDriverWrite> Esp8266CoreUnits(size_t, int32_t fclk, int32_t baud) {
  const auto div = static_cast<uint32_t>(fclk) / static_cast<uint32_t>(baud);
  if (div < 1 || div > 0xFFFFF) return std::nullopt;
  return div;
}

// The ESP8266 UART's statement, as the esp8266/Arduino core names the
// register (esp8266_peri.h 1368a82: USD(u), UART u's CLKDIV), written whole
// as its uart_set_baudrate does.
//   CLKDIV 694 -> USD(0) = 694;
std::vector<TCodeLine> Esp8266Code(size_t, uint64_t units) {
  return {{.target = "USD({n})", .value = units, .hex_digits = 0}};
}

constexpr std::array<const TReceiverModel*, 1> kEsp8266Receivers{&kMiddle16Receiver};

TGeneratorFamily Esp8266Family() {
  return {
      .name = "esp8266",
      .title = "ESP8266 UART: whole CLKDIV, 20 bits",
      .manual =
          "esp8266/Arduino core, esp8266_peri.h (UART_CLKDIV) and uart.cpp "
          "(uart_set_baudrate); Espressif's manual not found",
      .register_name = "CLKDIV",
      .modes = Modes(kEsp8266Modes),
      .register_text = UnitsText,
      .drivers = {{.name = "esp8266-core",
                   .version = "uart_set_baudrate; esp8266/Arduino uart.cpp 0a25866",
                   .units = Esp8266CoreUnits,
                   .code_call = kEsp8266CoreCall}},
      .parse_register = UnitsParse,
      // No receiver sampling was found printed.
      .receivers = kEsp8266Receivers,
      .code = Esp8266Code,
  };
}

constexpr std::array<TFamilyRow, 3> kFamilyRows{
    {{5, Esp32Family}, {18, Esp32S3Family}, {29, Esp8266Family}}};

}  // namespace

TVendorRows EspressifRows() {
  return {.families = kFamilyRows};
}

}  // namespace veltrano::rows
