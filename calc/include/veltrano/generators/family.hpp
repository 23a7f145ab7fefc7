// The family type: a baud generator as veltrano-table's views and the link
// check see it (TGeneratorFamily), how its settings are found (its search,
// TGeneratorSearch), where a public driver rounds otherwise
// (TDriverRounding), and its figures (FamilyBest and the others). The
// families themselves and the generators built from parameters are the
// registry's (baud_generators.hpp).
//
// Nearly every family is described by the one formula of baud_setting.hpp
// (baud = fclk / (P * S * (I + F / 2^k)), a setting counted as
// u = I * 2^k + F), whose search (kFormulaSearch) its modes make. A family
// whose rule is not this formula brings its own exact search; every caller
// asks any family's search alike: NXP LPC's fractional divider multiplies
// the clock by 1 / (1 + DIVADDVAL / MULVAL), which is no step of 1/2^k.
// TI MSP430's eUSCI_A and USCI_A lengthen single bits by a modulation
// pattern (UCBRSx): their search judges a setting by the error of each bit
// of a frame (TBitErrors), not by its mean rate.
//   const TGeneratorFamily& avr = *FindGeneratorFamily("avr");
//   FamilyBest(avr, 1, 16000000, 57600, {})  -> U2X=1: u 35 (UBRR "34"), 57142.86 Bd
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltrano/formula/baud_setting.hpp"
#include "veltrano/sampling/frame_timing.hpp"

namespace veltrano {

// What a driver writes for a clock and rate: the setting the chip then runs
// and, where the driver's value does not fit its register (it wraps, spills
// into a neighbouring field or lies outside the field's range, as a driver
// that checks nothing writes it), the word it writes. Then `units` is what
// the chip reads from that word, not what the driver's arithmetic meant.
//   ftdi_sio at 150 Bd: divisor 20000 written as 0x04E20, read as 3616.5
//     -> {units 7233 (3616.5 in eighths), fault_word 0x04E20}
struct TDriverWrite {
  constexpr TDriverWrite(uint64_t setting) : units(setting) {}  // NOLINT: a clean write
  constexpr TDriverWrite(uint64_t setting, uint64_t word) : units(setting), fault_word(word) {}
  // The setting u the chip runs, in the family's units.
  uint64_t units;
  // The word written where it is a fault; nullopt where the chip runs the
  // value the driver meant.
  std::optional<uint64_t> fault_word;
  // The clock in Hz the UART runs the setting from where the driver moves
  // it off the clock it was given (arduino-esp32's REF_TICK, 1 MHz, at 250000
  // baud and below); 0: the clock given.
  int32_t clock = 0;
  friend constexpr bool operator==(const TDriverWrite&, const TDriverWrite&) = default;
  // A clean write of setting u.
  friend constexpr bool operator==(const TDriverWrite& write, uint64_t units) {
    return !write.fault_word && write.clock == 0 && write.units == units;
  }
};

// A public driver that rounds otherwise than to the nearest rate.
struct TDriverRounding {
  // The driver's name as users know it: "ESP-IDF", "DxCore/megaTinyCore",
  // "MCUXpresso".
  std::string_view name = {};
  // The release or commit whose arithmetic `units` follows, as
  // --generator NAME --help prints it after the name, at most 59
  // characters: "HardwareSerial::begin; 1.8.8 (11b9130)"; empty where it is
  // not recorded.
  std::string_view version = {};
  // What the driver writes in the given mode of the family for a clock and
  // rate (fclk >= 1, baud >= 1); nullopt where the driver does not use that
  // mode for this rate, or refuses the rate (returns an error, writes
  // nothing). A value the register cannot hold is a write with its
  // fault_word, never nullopt, where the driver writes it.
  std::optional<TDriverWrite> (*units)(size_t mode, int32_t fclk, int32_t baud) = nullptr;
  // The hexadecimal digits a fault word is shown with ("0x04E20": 5).
  int word_digits = 4;
  // Where the driver is a library a firmware calls: that call as a C
  // statement, "{n}" standing for the UART's instance and "{baud}" for the
  // rate asked, in decimal; its names are the library's own, declared in
  // the header named beside the entry. Empty where a firmware makes no call
  // of its own (a host's or a kernel's driver, a core's begin()).
  //   "uart_set_baudrate(UART_NUM_{n}, {baud});"
  std::string_view code_call = {};
};

// The per-bit errors of a setting of a generator that lengthens single bits,
// as the family's manual prints them in its table of settings: the worst
// error toward each side of the transmitter's bit edges (tx) and of the
// receiver's sample points (rx) over the manual's frame, against the ideal
// ones, in percent of a bit, each rounded once to the manual's digits. The
// family states the frame, the sign and the rounding beside its search.
struct TBitErrors {
  TDecimal tx_neg;
  TDecimal tx_pos;
  TDecimal rx_neg;
  TDecimal rx_pos;
  friend constexpr bool operator==(const TBitErrors&, const TBitErrors&) = default;
};

struct TGeneratorFamily;

// How the setting u of a mode sends its frames, for one end of a link
// (link_check.hpp): its bit clock, whether a receiver of the family samples
// with a sample clock that is no whole number of clock cycles (a fractional
// divider, frame_timing.hpp's derating), and the length of each bit of the
// frame where the generator lengthens single bits (empty: every bit the mean
// bit).
//   avr U2X=1, 16 MHz, u 17, a receiver of 8 samples -> clock {16000000, 136}, whole
struct TSettingTiming {
  TBitClock clock;
  bool fractional = false;
  std::vector<uint64_t> bit_lengths = {};
};

// How a family finds and judges its settings. Every family has one: the
// formula's families share kFormulaSearch, made from their modes (baud =
// fclk * 2^k / (P * S * u)); a family whose rule is not the formula (NXP
// LPC's fractional divider, SAM D's arithmetic generation, nRF52's BAUDRATE
// register, the MSP430 and the USB bridges) brings its own rate, nearest and
// fastest and answers the rest through them. Every function takes the
// family it serves; its settings are the family's `units`, whose meaning the
// family states beside its register_text; every exact rate is num / den.
//   family.search->best(family, 1, 16000000, 57600, tolerance)  (avr U2X=1: u 35, UBRR 34)
struct TGeneratorSearch {
  // The exact rate of a setting of the mode (one the register can hold, not
  // necessarily the best). fclk may be zero or negative.
  TExactRate (*rate)(const TGeneratorFamily& family, size_t mode, int32_t fclk,
                     uint64_t units) = nullptr;
  // The best setting of the mode for baud (>= 1): the one whose rate is
  // nearest baud, on a tie as the family states; a family may judge "best"
  // by a criterion of its own that it states beside its search (the MSP430
  // families: the lowest largest error of a bit of a frame). fclk may be
  // zero or negative.
  uint64_t (*nearest)(const TGeneratorFamily& family, size_t mode, int32_t fclk,
                      int32_t baud) = nullptr;
  // The setting of the mode's highest rate for a clock of 1 Hz or more.
  uint64_t (*fastest)(const TGeneratorFamily& family, size_t mode) = nullptr;
  // What --generator NAME --help says of the mode after its label: its rule
  // and range in the manual's terms, as lines of text without indentation.
  std::vector<std::string> (*describe)(const TGeneratorFamily& family, size_t mode) = nullptr;
  // What the register of the mode holds, one line for a message: the
  // register texts at the ends of a formula mode's range, the description
  // on one line otherwise.
  std::string (*register_range)(const TGeneratorFamily& family, size_t mode) = nullptr;
  // What --generator NAME --help says of the family's rule, before the
  // modes; lines separated by newlines, without indentation.
  std::string_view rule = {};

  // The figures of veltrano-table's views, each computed once: the nearest
  // setting of the mode, the figures of setting u, the best over the modes
  // (on a tie the first mode), the mode's highest rate, and the timing of a
  // setting for a receiver of samples_per_bit samples a bit. Their arguments
  // are BestSetting's, SettingAt's, BestOverModes' and RateOf's
  // (baud_setting.hpp); they throw TFailure as those do.
  TSetting (*best)(const TGeneratorFamily& family, size_t mode, int32_t fclk, int32_t baud,
                   TPercent tolerance) = nullptr;
  TSetting (*setting_at)(const TGeneratorFamily& family, size_t mode, int32_t fclk, int32_t baud,
                         uint64_t units, TPercent tolerance) = nullptr;
  TModeSetting (*best_over_modes)(const TGeneratorFamily& family, int32_t fclk, int32_t baud,
                                  TPercent tolerance) = nullptr;
  TDecimal (*max_rate)(const TGeneratorFamily& family, size_t mode, int32_t fclk) = nullptr;
  TSettingTiming (*timing)(const TGeneratorFamily& family, size_t mode, int32_t fclk,
                           uint64_t units, uint32_t samples_per_bit,
                           const TFrameFormat& format) = nullptr;

  // Where the generator lengthens single bits of a frame (a modulation
  // pattern): the length of each of the first `bits` bits of a frame sent
  // with setting u of the mode, in cycles of fclk, each >= 1. nullptr where
  // every bit lasts the mean bit of `rate`.
  std::vector<uint64_t> (*bit_clocks)(size_t mode, uint64_t units, size_t bits) = nullptr;
  // Where the family judges a setting by the error of each bit: the per-bit
  // errors of setting u of the mode at fclk for baud (>= 1), nullopt where
  // fclk < 1. nullptr for the other families; the detail view shows these
  // columns for a family that has them.
  std::optional<TBitErrors> (*bit_errors)(size_t mode, int32_t fclk, int32_t baud,
                                          uint64_t units) = nullptr;
};

// The search of the one formula (baud_setting.hpp) over a family's modes:
// BestSetting, SettingAt, BestOverModes and RateOf on family.modes[mode];
// the help line "P 1, S 8, K 0, u 1..4096 (UBRR 0 to 4095)".
extern const TGeneratorSearch kFormulaSearch;

// One statement of the code that programs a setting, in the names of the
// vendor's headers; "{n}" in `target` or `operand` stands for the UART's
// instance (TGeneratorFamily::code_instance, or a chip's): "UBRR{n}L".
//   avr U2X=1, UBRR 16 -> UBRR{n}H = 0x00; UBRR{n}L = 0x10; UCSR{n}A |= (1 << U2X{n});
struct TCodeLine {
  enum class TKind : uint8_t {
    kAssign,     // target = value
    kSetBits,    // target |= operand
    kClearBits,  // target &= ~operand
  };
  TKind kind = TKind::kAssign;
  // A register or a register field as the vendor's headers name it:
  // "UBRR{n}L", "USART{n}->BRR", "SP{n}BRGH".
  std::string target;
  // kAssign: the value, written in hexadecimal with at least hex_digits
  // digits (0: in decimal).
  uint64_t value = 0;
  int hex_digits = 2;
  // kSetBits, kClearBits: the bits as the headers name them, one C
  // expression: "(1 << U2X{n})", "USART_CR1_OVER8".
  std::string operand = {};
};

// The most drivers a family carries: the views hold a place for each.
inline constexpr size_t kMaxDrivers = 4;

// A baud generator: its modes, how its register is written, and where a
// driver rounds otherwise. The named families, the divisor table's
// prescalers and the custom generator are all values of this one type, and
// every view of veltrano-table serves them alike.
struct TGeneratorFamily {
  // What a user types after --generator: "avr", "avr-dx", ..., "custom";
  // empty for the divisor table's prescalers.
  std::string_view name = {};
  // The parts it covers, one line.
  std::string_view title = {};
  // The public manual whose formula, limits and worked examples the family
  // was checked against; empty where none was (the table, custom).
  std::string_view manual = {};
  // The register as the manual names it: "UBRR", "BAUD", "SPBRGH:SPBRG",
  // "BRR", "IBRD/FBRD", "CLKDIV", "DLM:DLL", "TH1"; "bdiv" for the table,
  // "divisor" for custom.
  std::string_view register_name = {};
  // One column each, in the manual's order. For the formula's search every
  // u from min_units to max_units is a setting and no other; a family with
  // its own search says itself what a setting is, and its modes' P, S, k
  // and range serve ModeProblem alone.
  std::vector<TGeneratorMode> modes = {};
  // The register value of setting u in the mode, as the manual writes it:
  // UBRR "34", BRR "0x271", IBRD/FBRD "2/11", TH1 "0xFD", ... u must lie in
  // the mode's range.
  std::string (*register_text)(const TGeneratorMode& mode, uint64_t units) = nullptr;
  // The drivers that round otherwise, in the order --detail shows them;
  // empty when none, at most kMaxDrivers. Each has a name and units.
  std::vector<TDriverRounding> drivers = {};
  // How the family finds and judges its settings: the formula's search
  // unless the family brings its own (never nullptr).
  const TGeneratorSearch* search = &kFormulaSearch;
  // The setting u of the mode whose register value register_text writes as
  // `text` (hexadecimal digits in either case); nullopt where text is no
  // register value of the mode: not written so, or outside the mode's range
  // (for a family with a search: no setting of the search). A field may
  // carry leading zeros ("0x0271"); a register that is one number is also
  // taken in the other of decimal and 0x-hex ("625" for "0x271"); nothing
  // else is read, no sign, no blank beyond register_text's own, no field
  // beyond its register. Each family states beside its parser what it takes
  // and where several texts give one setting.
  std::optional<uint64_t> (*parse_register)(const TGeneratorMode& mode,
                                            std::string_view text) = nullptr;
  // The receiver model that samples frames in each mode, in the modes'
  // order, each defined beside its family (or a textbook one,
  // frame_timing.hpp); nullptr for a mode whose receiver no model describes.
  // Empty where no model is known for any mode (the table's prescalers,
  // custom).
  std::span<const TReceiverModel* const> receivers = {};
  // The frequency in Hz of the generator's own clock where the family runs
  // from one (a USB bridge): every figure of the family is at that clock,
  // whatever fclk is given. 0 where the user gives the clock.
  int32_t fixed_clock = 0;
  // The C statements that program setting u of the mode, in the vendor's
  // header names, in the order a firmware writes them (--code c); nullptr
  // where a firmware programs no register (a USB bridge, set by its host's
  // driver), or where the family's code is not written yet.
  std::vector<TCodeLine> (*code)(size_t mode, uint64_t units) = nullptr;
  // What "{n}" stands for where no chip names the UART: "0" (USART0), "1",
  // "USART1".
  std::string_view code_instance = "0";
  // The macro a firmware defines to its clock in Hz, an integer constant,
  // where the vendor's headers read one (avr-libc's F_CPU, which
  // <util/delay.h> and <util/setbaud.h> take): each block of --code then
  // checks it first, so that a build at another clock, or without it, fails
  // with #error. Empty where the headers read none.
  std::string_view code_clock_macro = {};

  // register_text of the mode with that index.
  std::string RegisterText(size_t mode, uint64_t units) const {
    return register_text(modes[mode], units);
  }
};

// The receiver model of the mode with that index (receivers), nullptr where
// none is known.
inline const TReceiverModel* FamilyReceiver(const TGeneratorFamily& family, size_t mode) {
  return mode < family.receivers.size() ? family.receivers[mode] : nullptr;
}

// The clock a family's figures are at: its own where it runs from one
// (fixed_clock), fclk otherwise.
inline int32_t FamilyClock(const TGeneratorFamily& family, int32_t fclk) {
  return family.fixed_clock != 0 ? family.fixed_clock : fclk;
}

// A family's figures, by its search, at FamilyClock(family, fclk) (so a
// family with its own clock ignores fclk): the nearest setting of mode m,
// the figures of a setting, the best over the modes (on a tie the first
// mode) and a mode's highest rate (that of its smallest setting for the
// formula). Their arguments are BestSetting's, SettingAt's, BestOverModes'
// and RateOf's.
TSetting FamilyBest(const TGeneratorFamily& family, size_t mode, int32_t fclk, int32_t baud,
                    TPercent tolerance);
TSetting FamilySettingAt(const TGeneratorFamily& family, size_t mode, int32_t fclk, int32_t baud,
                         uint64_t units, TPercent tolerance);
TModeSetting FamilyBestOverModes(const TGeneratorFamily& family, int32_t fclk, int32_t baud,
                                 TPercent tolerance);
TDecimal FamilyMaxRate(const TGeneratorFamily& family, size_t mode, int32_t fclk);

}  // namespace veltrano
