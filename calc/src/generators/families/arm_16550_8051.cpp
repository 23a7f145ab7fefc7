// ARM PrimeCell PL011, the 16550 and the 8051's serial port: the families
// pl011, 16550 and 8051, their drivers (the Raspberry Pi Pico SDK, Linux's
// amba-pl011 and 8250) and their receivers.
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

namespace veltrano::rows {
namespace {

using namespace registers;

// ARM PL011: baud = UARTCLK / (16 * (IBRD + FBRD / 64)), IBRD 1 to 65535,
// FBRD 6 bits and 0 when IBRD is 65535: u = 64 * IBRD + FBRD from 64 to
// 65535 * 64, every value between a setting.
constexpr std::array kPl011Modes{
    TGeneratorMode{.label = "16x",
                   .oversampling = 16,
                   .fraction_bits = 6,
                   .min_units = 64,
                   .max_units = 65535 * 64},
};
std::string Pl011Text(const TGeneratorMode&, uint64_t u) {
  return Decimal(u >> 6) + "/" + Decimal(u & 63);
}
// "IBRD/FBRD" in decimal; "65535/1" is outside the range (FBRD 0 there).
std::optional<uint64_t> Pl011Parse(const TGeneratorMode& mode, std::string_view text) {
  return WholeAndFractionParse(mode, text, {}, "/");
}

// The Raspberry Pi Pico SDK's uart_set_baudrate (raspberrypi/pico-sdk,
// src/rp2_common/hardware_uart/uart.c), in its 32-bit unsigned arithmetic
// (8 * clock wraps above 536870911 Hz): IBRD = div >> 7, raised to 1 with
// FBRD 0 where it is 0 (rates above clock / 16), cut to 65535 with FBRD 0
// where it is 65535 or more, FBRD from the low 7 bits of div otherwise.
//   SDK 2.0.0 to 2.2.0 (a1438dff): div = 8 * clock / baud + 1, FBRD = (div &
//     0x7F) >> 1: the 1/64 fraction rounded, a carry going into IBRD.
//   SDK 1.0.1 to 1.5.1 (6a7db34f): div = 8 * clock / baud, FBRD = ((div &
//     0x7F) + 1) / 2, which is 64 where the low 7 bits are 127. The 6-bit
//     UARTFBRD (RP2040 register header: UART_UARTFBRD_BITS 0x3F) keeps 0 of
//     that 0x40, so the chip runs IBRD/0, a whole step of IBRD slower than
//     meant: a fault whose word is the FBRD written.
// The call a firmware makes to have the Pico SDK program a rate, in 1.x
// and 2.x alike: uint uart_set_baudrate(uart_inst_t *uart, uint baudrate) in
// hardware/uart.h (src/rp2_common/hardware_uart/include, read at 2.2.0
// a1438dff and 1.5.1 6a7db34f), on the instance uart0 or uart1 (macros of
// that header); it returns the rate it set.
constexpr std::string_view kPicoSdkCall = "uart_set_baudrate(uart{n}, {baud});";

std::optional<TDriverWrite> PicoSdkWrite(int32_t fclk, int32_t baud, bool rounded) {
  const auto f = static_cast<uint32_t>(fclk);
  const auto b = static_cast<uint32_t>(baud);
  const uint32_t div = static_cast<uint32_t>(8u * f) / b + (rounded ? 1u : 0u);
  const uint32_t ibrd = div >> 7;
  if (ibrd == 0) return uint64_t{64};
  if (ibrd >= 65535) return uint64_t{65535} * 64;
  const uint32_t fbrd = rounded ? (div & 0x7F) >> 1 : ((div & 0x7F) + 1) / 2;
  if (fbrd > 0x3F) return TDriverWrite(uint64_t{ibrd} * 64 + (fbrd & 0x3F), fbrd);
  return uint64_t{ibrd} * 64 + fbrd;
}
std::optional<TDriverWrite> PicoSdkUnits(size_t, int32_t fclk, int32_t baud) {
  return PicoSdkWrite(fclk, baud, true);
}
std::optional<TDriverWrite> PicoSdk1Units(size_t, int32_t fclk, int32_t baud) {
  return PicoSdkWrite(fclk, baud, false);
}

// Linux's amba-pl011 for an ARM PL011 (raspberrypi/linux
// drivers/tty/serial/amba-pl011.c at 00031f7d: pl011_set_termios; the
// Raspberry Pi's UART0), uartclk the clock given, in its unsigned 32-bit
// arithmetic: serial_core's uart_get_baud_rate takes a rate from 0 to
// uartclk / 16 as it is (one above is not programmed as asked: nullopt, as
// for linux-8250), then quot = DIV_ROUND_CLOSEST(uartclk * 4, baud) =
// (4 * uartclk + baud / 2) / baud, the divisor in 64ths rounded half up
// (ARM's PL011 has no ST oversampling, so no other branch applies);
// UARTFBRD takes quot & 0x3F and UARTIBRD quot >> 6, then UARTLCR_H is
// written. Nothing is checked: where quot >> 6 passes the 16 bits of
// UARTIBRD (below 4 * uartclk / 2^22, 45 baud at 48 MHz) the register keeps
// the low 16, a fault whose word is quot; 4 * uartclk wraps from 2^30 Hz, a
// fault likewise. A kept IBRD of 0, or 65535 with a fraction, has no
// documented reading: nullopt.
std::optional<TDriverWrite> LinuxPl011Units(size_t, int32_t fclk, int32_t baud) {
  const auto clock = static_cast<uint32_t>(fclk);
  const auto b = static_cast<uint32_t>(baud);
  if (b > clock / 16) return std::nullopt;
  const uint32_t quot = (4u * clock + b / 2) / b;
  const uint32_t ibrd = (quot >> 6) & 0xFFFF;
  const uint32_t fbrd = quot & 0x3F;
  if (ibrd == 0 || (ibrd == 0xFFFF && fbrd != 0)) return std::nullopt;
  const uint64_t units = uint64_t{ibrd} * 64 + fbrd;
  const bool wrapped = uint64_t{clock} * 4 > UINT32_MAX;
  if (units != quot || wrapped) return TDriverWrite(units, quot);
  return units;
}

// 16550 and compatibles: baud = XIN / (16 * divisor), DLM:DLL 1 to 65535.
constexpr std::array k16550Modes{
    TGeneratorMode{.label = "16x", .oversampling = 16, .min_units = 1, .max_units = 65535},
};

// Linux's 8250 driver for a plain 16550 (torvalds/linux
// drivers/tty/serial/8250/8250_port.c at a940daa5: serial8250_get_baud_rate,
// serial8250_do_get_divisor, default_serial_dl_write; serial_core.c at
// 4dda864d: uart_get_divisor), uartclk the clock given, 32-bit unsigned:
// a rate from min = uartclk / 16 / 65535 to max = (uartclk + uartclk / 100)
// / 16 is taken as it is, and quot = DIV_ROUND_CLOSEST(uartclk, 16 * baud)
// = (uartclk + 8 * baud) / (16 * baud), a half up. A rate outside that
// range is not programmed as asked: serial_core falls back to the earlier
// termios rate, or re-encodes the limit as a termios rate, which this
// column does not follow (nullopt). DLL takes quot & 0xFF and DLM (quot >>
// 8) & 0xFF: at the minimum rate, where min was cut, quot may pass 0xFFFF
// (16 MHz, 15 Bd: 66667), and the chip runs its low 16 bits, a fault. Where
// those are 0 the divisor latch holds 0, for which the data sheet names no
// rate: nullopt.
std::optional<TDriverWrite> Linux8250Units(size_t, int32_t fclk, int32_t baud) {
  const auto clock = static_cast<uint32_t>(fclk);
  const auto b = static_cast<uint32_t>(baud);
  const uint32_t min = clock / 16 / 65535;
  const uint32_t max = (clock + clock / 100) / 16;
  if (b < min || b > max) return std::nullopt;
  const uint32_t quot = (clock + 8 * b) / (16 * b);
  const uint32_t latched = quot & 0xFFFF;
  if (latched == 0) return std::nullopt;
  if (latched != quot) return TDriverWrite(latched, quot);
  return uint64_t{quot};
}

// 8051 timer 1 in mode 2 (8-bit auto-reload) on a 12-clock core:
// baud = 2^SMOD / 32 * fOSC / (12 * (256 - TH1)), so S = 384 or 192 and
// u = 256 - TH1 from 1 to 256. Cores of 6 or 4 clocks per cycle divide by
// less: a custom generator.
constexpr std::array k8051Modes{
    TGeneratorMode{.label = "SMOD=0", .oversampling = 384, .min_units = 1, .max_units = 256},
    TGeneratorMode{.label = "SMOD=1", .oversampling = 192, .min_units = 1, .max_units = 256},
};
std::string Th1Text(const TGeneratorMode&, uint64_t u) {
  return Hex(256 - u, 2);
}
// TH1, 8 bits, in 0x-hex as written (any number of digits: "0xD" is "0x0D")
// or in decimal; u = 256 - TH1.
std::optional<uint64_t> Th1Parse(const TGeneratorMode& mode, std::string_view text) {
  TRegisterReader r(text);
  const uint64_t th1 = r.Number(255);
  return r.Setting(256 - th1, mode);
}

// ARM PL011: when the idle line goes low the receive counter runs on
// Baud16 (16 per bit); the start bit is valid if the line is still low
// on the eighth cycle, and each later bit is sampled once, every
// sixteenth cycle after that. It is taken to check the first stop bit only,
// as every receiver the decoder sweep tried does; no statement of the TRM
// on a second stop bit in reception was checked.
const TReceiverModel kPl011Receiver{.name = "pl011",
                                    .manual =
                                        "PL011 UART receive logic, as PL011-based manuals print it "
                                        "(TI SWCU191, SPRS825F)",
                                    .samples_per_bit = 16,
                                    .positions = {7},
                                    .rule = TSampleRule::kEvery,
                                    .late_detection = 1};
// MCS-51 serial port, modes 1 to 3: RXD is sampled at 16 times the baud
// rate; a 1-to-0 transition resets the divide-by-16 counter, and at the
// 7th, 8th and 9th of its 16 states in each bit the bit detector takes
// the value seen in two of the three samples; a first bit that is not
// 0 resets the receiver (the start bit is checked). One stop bit is read;
// a second is idle line to it.
const TReceiverModel kMcs51Receiver{
    .name = "mcs51",
    .manual = "MCS-51 family user's manual, serial interface (modes 1, 2, 3)",
    .samples_per_bit = 16,
    .positions = {6, 7, 8},
    .rule = TSampleRule::kMajority,
    .late_detection = 1};

// The PL011's statements in the register names of the PL011 TRM (ARM DDI
// 0183, Summary of registers), each a firmware's name for its UART's
// register (UARTIBRD at base + 0x024, UARTFBRD at + 0x028, UARTLCR_H at +
// 0x02C): IBRD and FBRD take u's whole and fractional parts, then a write of
// UARTLCR_H, its value kept, latches them: the three form one internal
// register, updated only when UARTLCR_H is written (as TI's SWCU191 states
// of its PL011-based UART).
std::vector<TCodeLine> Pl011Code(size_t, uint64_t units) {
  return {{.target = "UARTIBRD", .value = units >> 6, .hex_digits = 4},
          {.target = "UARTFBRD", .value = units & 63},
          {.kind = TCodeLine::TKind::kSetBits, .target = "UARTLCR_H", .operand = "0"}};
}

// The 16550's statements in the names of Linux's
// include/uapi/linux/serial_reg.h (UART_LCR 3, UART_LCR_DLAB 0x80, UART_DLL
// 0, UART_DLM 1: register offsets), each register reached through the
// firmware's access macro UART_REG(offset), an lvalue of the register at that
// offset (e.g. (*(volatile uint8_t *)(base + (offset))) for registers one
// byte apart): DLAB set in LCR, DLL and DLM take the divisor, DLAB cleared
// again, LCR's frame format kept.
std::vector<TCodeLine> Uart16550Code(size_t, uint64_t units) {
  return {{.kind = TCodeLine::TKind::kSetBits,
           .target = "UART_REG(UART_LCR)",
           .operand = "UART_LCR_DLAB"},
          {.target = "UART_REG(UART_DLL)", .value = units & 0xFF},
          {.target = "UART_REG(UART_DLM)", .value = units >> 8},
          {.kind = TCodeLine::TKind::kClearBits,
           .target = "UART_REG(UART_LCR)",
           .operand = "UART_LCR_DLAB"}};
}

// Timer 1 as SDCC's <8051.h> names the MCS-51's registers and bits: TMOD's
// timer 1 field (T1_MASK: GATE, C/T, M1, M0) cleared and T1_M1 set (mode 2,
// timer, no gate), timer 0's field kept; TH1 takes the reload 256 - u and
// TL1 the same for the first period; SMOD (0x80) set or cleared in PCON,
// which is no bit-addressable register; then TR1 runs the timer.
std::vector<TCodeLine> Mcs51Code(size_t mode, uint64_t units) {
  const uint64_t th1 = 256 - units;
  return {{.kind = TCodeLine::TKind::kClearBits, .target = "TMOD", .operand = "T1_MASK"},
          {.kind = TCodeLine::TKind::kSetBits, .target = "TMOD", .operand = "T1_M1"},
          {.target = "TH1", .value = th1},
          {.target = "TL1", .value = th1},
          {.kind = mode == 1 ? TCodeLine::TKind::kSetBits : TCodeLine::TKind::kClearBits,
           .target = "PCON",
           .operand = "SMOD"},
          {.target = "TR1", .value = 1, .hex_digits = 0}};
}

// The mini UART's AUX_MU_BAUD_REG (BCM2711 ARM Peripherals, the auxiliary
// block's register at offset 0x68), as the firmware's name for that
// register, takes u - 1 in its 16-bit baudrate field.
std::vector<TCodeLine> MiniUartCode(size_t, uint64_t units) {
  return {{.target = "AUX_MU_BAUD_REG", .value = units - 1, .hex_digits = 4}};
}

constexpr std::array<const TReceiverModel*, 1> kPl011Receivers{&kPl011Receiver};

TGeneratorFamily Pl011Family() {
  return {
      .name = "pl011",
      .title = "ARM PrimeCell UART PL011 (RP2040 and others): IBRD/FBRD",
      .manual =
          "ARM PrimeCell UART (PL011) Technical Reference Manual, fractional baud rate "
          "divider; RP2040 datasheet, UART",
      .register_name = "IBRD/FBRD",
      .modes = Modes(kPl011Modes),
      .register_text = Pl011Text,
      .drivers = {{.name = "pico-sdk",
                   .version = "uart_set_baudrate; 2.0.0 to 2.2.0 (a1438df)",
                   .units = PicoSdkUnits,
                   .code_call = kPicoSdkCall},
                  {.name = "pico-sdk-1",
                   .version = "uart_set_baudrate; 1.0.1 to 1.5.1 (6a7db34)",
                   .units = PicoSdk1Units,
                   .word_digits = 2,
                   .code_call = kPicoSdkCall},
                  {.name = "linux-pl011",
                   .version = "amba-pl011.c pl011_set_termios; raspberrypi/linux 00031f7",
                   .units = LinuxPl011Units,
                   .word_digits = 6}},
      .parse_register = Pl011Parse,
      .receivers = kPl011Receivers,
      .code = Pl011Code,
  };
}

constexpr std::array<const TReceiverModel*, 1> kUart16550Receivers{&kMiddle16Receiver};

TGeneratorFamily Uart16550Family() {
  return {
      .name = "16550",
      .title = "16550 and compatibles: DLM:DLL divisor latch, 16 bits",
      .manual =
          "TI TL16C550C datasheet, programmable baud generator: "
          "Baud Rates Using a 1.8432-MHz Crystal",
      .register_name = "DLM:DLL",
      .modes = Modes(k16550Modes),
      .register_text = UnitsText,
      .drivers = {{.name = "linux-8250",
                   .version = "8250_port.c a940daa, serial_core.c 4dda864",
                   .units = Linux8250Units,
                   .word_digits = 5}},
      .parse_register = UnitsParse,
      // No sample positions were found printed for the 16550.
      .receivers = kUart16550Receivers,
      .code = Uart16550Code,
  };
}

constexpr auto kMcs51Receivers = EveryMode<k8051Modes.size()>(kMcs51Receiver);

TGeneratorFamily Mcs51Family() {
  return {
      .name = "8051",
      .title = "8051 serial port with timer 1 in mode 2 (12-clock cores): TH1",
      .manual =
          "Siemens/Infineon C501 and C513 user's manuals, serial interface: "
          "Timer 1 Generated Commonly Used Baud Rates",
      .register_name = "TH1",
      .modes = Modes(k8051Modes),
      .register_text = Th1Text,
      .parse_register = Th1Parse,
      .receivers = kMcs51Receivers,
      .code = Mcs51Code,
  };
}

// The BCM2835/2837/2711 mini UART (UART1 of the Raspberry Pi, BCM2711 ARM
// Peripherals 2.2.1): baud = core clock / (8 * (AUX_MU_BAUD_REG + 1)),
// AUX_MU_BAUD_REG 16 bits, so u = reg + 1 from 1 to 65536 with S 8. Its
// receiver's sampling is not printed: no model (name one with receiver=).
constexpr std::array kMiniUartModes{
    TGeneratorMode{.label = "8x", .oversampling = 8, .min_units = 1, .max_units = 65536},
};

TGeneratorFamily MiniUartFamily() {
  return {
      .name = "mini-uart",
      .title = "Raspberry Pi mini UART (BCM2837/2711 UART1): AUX_MU_BAUD_REG, 16 bits",
      .manual =
          "BCM2711 ARM Peripherals, 2.2.1 Mini UART implementation details "
          "(250 MHz: register 0 gives 31.25 MBd, the lowest rate 476 Bd)",
      .register_name = "AUX_MU_BAUD",
      .modes = Modes(kMiniUartModes),
      .register_text = ValueMinusOneText,
      .parse_register = ValueMinusOneParse,
      .code = MiniUartCode,
  };
}

constexpr std::array<TFamilyRow, 4> kFamilyRows{
    {{4, Pl011Family}, {6, Uart16550Family}, {7, Mcs51Family}, {30, MiniUartFamily}}};
constexpr std::array<TPlacedReceiver, 2> kReceiverRows{
    {{9, &kPl011Receiver}, {10, &kMcs51Receiver}}};

}  // namespace

TVendorRows Arm16550And8051Rows() {
  return {kFamilyRows, kReceiverRows};
}

}  // namespace veltrano::rows
