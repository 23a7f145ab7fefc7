// Microchip AVR (classic and AVR-Dx) and PIC EUSART: the families avr,
// avr-dx and pic, their drivers and their receivers.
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

// AVR USART: baud = fOSC / (S * (UBRR + 1)), UBRR 12 bits; the divisor
// table's integer generator with prescalers 16 and 8.
constexpr std::array kAvrModes{
    TGeneratorMode{.label = "U2X=0", .oversampling = 16, .min_units = 1, .max_units = 4096},
    TGeneratorMode{.label = "U2X=1", .oversampling = 8, .min_units = 1, .max_units = 4096},
};

// What the chip runs for a driver's UBRR value: the two 8-bit writes to
// UBRRH and UBRRL keep its low 16 bits, the word written, and the 12-bit
// register keeps bits 11:0 of it (ATmega48A/PA/88A/PA/168A/PA/328/P data
// sheet DS40002061A, UBRRnL and UBRRnH: bits 15:12 reserved, read-only; the
// 8U2/16U2's UBRR1 is taken to be the same register). A value of 4095 or
// less is a clean write of u = UBRR + 1; a larger one, or one that wrapped
// below 0 in the driver's unsigned arithmetic, is a fault: the chip runs
// u = (word & 0xFFF) + 1.
//   AvrUnitsOf(4166) -> {units 71, fault_word 0x1046}
TDriverWrite AvrUnitsOf(uint64_t ubrr) {
  constexpr uint64_t kUbrrMax = 4095;
  if (ubrr <= kUbrrMax) return ubrr + 1;
  const uint64_t word = ubrr & 0xFFFF;
  return {(word & kUbrrMax) + 1, word};
}

// avr-libc's <util/setbaud.h> with BAUD_TOL 2: UBRR = (F + 8 B) / (16 B) - 1;
// U2X only where that setting's rate misses B by more than 2 % either way
// (100 F > 16 (UBRR + 1) (100 B + 2 B), or 100 F < 16 (UBRR + 1) (100 B - 2
// B), in 64-bit arithmetic), then UBRR = (F + 4 B) / (8 B) - 1, kept even
// where it misses too. Where (F + 8 B) / (16 B) is 0 the "- 1" wraps and so
// U2X is taken. The header warns of a UBRR above 4095 but writes it: 20 MHz
// 300 Bd, UBRR 4166, is the word 0x1046, run as UBRR 70. The value is 32-bit
// where C code uses it; its low 16 bits reach the register either way.
std::optional<TDriverWrite> AvrLibcUnits(size_t mode, int32_t fclk, int32_t baud) {
  const auto f = static_cast<uint64_t>(fclk);
  const auto b = static_cast<uint64_t>(baud);
  const uint64_t q16 = (f + 8 * b) / (16 * b);
  const bool u2x = 100 * f > 16 * q16 * (100 * b + 2 * b) || 100 * f < 16 * q16 * (100 * b - 2 * b);
  if (u2x != (mode == 1)) return std::nullopt;
  return AvrUnitsOf((u2x ? (f + 4 * b) / (8 * b) : q16) - 1);
}

// ArduinoCore-avr's HardwareSerial::begin, in 32-bit unsigned arithmetic
// with the result cut to 16 bits: U2X first, UBRR = ((F / 4 / B) - 1) / 2;
// 16x instead, UBRR = ((F / 8 / B) - 1) / 2, where F is 16 MHz and B 57600
// or where the cut U2X value is above 4095. No other check: where F / 4 / B
// is 0 the "- 1" wraps in both (16 MHz 5 MBd: the word 0xFFFF, run as UBRR
// 4095); at very low rates the cut U2X value falls to 4095 or below and U2X
// is kept (16 MHz 29 Bd: 68965 cut to 0x0D65, UBRR 3429, 583 Bd).
std::optional<TDriverWrite> ArduinoAvrUnits(size_t mode, int32_t fclk, int32_t baud) {
  const auto f = static_cast<uint32_t>(fclk);
  const auto b = static_cast<uint32_t>(baud);
  const uint32_t u2x_value = (f / 4 / b - 1) / 2;
  const bool u2x = !(f == 16000000 && b == 57600) && static_cast<uint16_t>(u2x_value) <= 4095;
  if (u2x != (mode == 1)) return std::nullopt;
  return AvrUnitsOf(u2x ? u2x_value : (f / 8 / b - 1) / 2);
}

// The Arduino USB-serial firmware of the ATmega8U2/16U2, with LUFA 100807's
// macros, at F_CPU the clock given (Arduino builds it for 16 MHz), in 32-bit
// unsigned arithmetic: 16x for 57600 alone, UBRR = (F / 16 + B / 2) / B - 1;
// U2X for every other rate, UBRR = (F / 8 + B / 2) / B - 1; no fall-back, no
// range check; the 16-bit UBRR1 takes the value's low 16 bits. Where the
// quotient is 0 the "- 1" wraps (5 MBd: the word 0xFFFF); 300 Bd writes 6666
// as 0x1A0A, run as UBRR 2570.
// LUFA 100807's SERIAL_2X_UBBRVAL (U2X) and SERIAL_UBBRVAL, 32-bit unsigned:
// (F / 8 + B / 2) / B - 1 and (F / 16 + B / 2) / B - 1.
TDriverWrite LufaUbrrWrite(bool u2x, int32_t fclk, int32_t baud) {
  const auto f = static_cast<uint32_t>(fclk);
  const auto b = static_cast<uint32_t>(baud);
  return AvrUnitsOf(((u2x ? f / 8 : f / 16) + b / 2) / b - 1);
}

std::optional<TDriverWrite> ArduinoUsbSerialUnits(size_t mode, int32_t fclk, int32_t baud) {
  const bool u2x = baud != 57600;
  if (u2x != (mode == 1)) return std::nullopt;
  return LufaUbrrWrite(u2x, fclk, baud);
}

// The Arduino Due's ATmega16U2 firmware (ArduinoCore-sam 6844dda,
// firmwares/atmega16u2/arduino-usbserial, EVENT_CDC_Device_LineEncodingChanged):
// U2X for every rate, UBRR1 = (F / 8 + B / 2) / B - 1 with LUFA's macro, no
// 57600 exception, no range check; as Arduino-usbserial otherwise.
std::optional<TDriverWrite> DueUsbSerialUnits(size_t mode, int32_t fclk, int32_t baud) {
  if (mode != 1) return std::nullopt;
  return LufaUbrrWrite(true, fclk, baud);
}

// megaAVR 0-series, tinyAVR 0/1/2, AVR-Dx USART in asynchronous mode:
// baud = 64 * fclk / (S * BAUD), so BAUD = u with k = 6; BAUD 64 to 65535
// (the whole part at least 1).
constexpr std::array kAvrDxModes{
    TGeneratorMode{.label = "CLK2X=0",
                   .oversampling = 16,
                   .fraction_bits = 6,
                   .min_units = 64,
                   .max_units = 65535},
    TGeneratorMode{.label = "CLK2X=1",
                   .oversampling = 8,
                   .fraction_bits = 6,
                   .min_units = 64,
                   .max_units = 65535},
};

// DxCore's and megaTinyCore's HardwareSerial::begin, the same arithmetic in
// both (read at DxCore 1.5.7 to 1.6.2 and c92e357, megaTinyCore 2.6.3 to
// 2.6.11 and b5758d2): CLK2X only where the rate is above
// fclk / 16, then with half the rate (cut to whole baud); BAUD = 4 * fclk /
// rate cut to a whole number, raised to 64 where it is below, and stored in
// 16 bits with no upper check: below 4 * fclk / 65536 it wraps (24 MHz 300
// Bd: 320000 written as 0xE200, BAUD 57856, 1659 Bd). The product is 32-bit
// on the part; the clocks these parts run at keep it exact.
std::optional<TDriverWrite> SpenceKondeCoreUnits(size_t mode, int32_t fclk, int32_t baud) {
  const auto f = static_cast<uint64_t>(fclk);
  auto b = static_cast<uint64_t>(baud);
  const bool clk2x = b > f / 16;
  if (clk2x != (mode == 1)) return std::nullopt;
  if (clk2x) b >>= 1;
  if (b == 0) return std::nullopt;  // 1 Bd halved below 16 Hz: the driver divides by 0
  const uint64_t u = std::max<uint64_t>(4 * f / b, kAvrDxModes[mode].min_units);
  if (u <= kAvrDxModes[mode].max_units) return u;
  // A value that wraps to below 64 is none: "the baud rate cannot be higher
  // than fCLK_PER", and the data sheets give BAUD 64 to 65535 alone, so no
  // rate can be named for a whole part of 0.
  const uint64_t word = u & 0xFFFF;
  if (word < kAvrDxModes[mode].min_units) return std::nullopt;
  return TDriverWrite(word, word);
}

// PIC EUSART: baud = FOSC / (S * (SPBRGH:SPBRG + 1)); the 8-bit modes use
// SPBRG alone. Two distinct modes divide by 16.
constexpr std::array kPicModes{
    TGeneratorMode{.label = "BRG16=0 BRGH=0", .oversampling = 64, .min_units = 1, .max_units = 256},
    TGeneratorMode{.label = "BRG16=0 BRGH=1", .oversampling = 16, .min_units = 1, .max_units = 256},
    TGeneratorMode{
        .label = "BRG16=1 BRGH=0", .oversampling = 16, .min_units = 1, .max_units = 65536},
    TGeneratorMode{
        .label = "BRG16=1 BRGH=1", .oversampling = 4, .min_units = 1, .max_units = 65536},
};

// AVR (ATmega48A/PA/88A/PA/168A/PA/328/P, "Asynchronous Operational
// Range"): samples 8, 9 and 10 of 16 (4, 5 and 6 of 8 with U2Xn = 1),
// majority of three. The datasheet's Rslow = (D+1)S / (S-1+D*S+SF) and
// Rfast = (D+2)S / ((D+1)S+SM) count from sample 1 as the start edge
// and keep all three voting samples inside the stop bit: the model of
// every sample with no detection lateness, which gives both tables. A
// majority receiver whose edge is found up to one sample clock late
// has the same fast limit and one sample clock more on the slow side,
// so the datasheet's window is the narrower of the two. The megaAVR
// 0-series, tinyAVR and AVR-Dx USART (CLK2X for U2X) prints the same
// tables under "Error Tolerance". "The Receiver ignores the second stop
// bit" (Frame Formats): it reads the first stop bit only.
const TReceiverModel kAvrU2x0Receiver{
    .name = "avr-u2x0",
    .manual = "ATmega48A/PA/88A/PA/168A/PA/328/P datasheet; AVR DB data sheet",
    .samples_per_bit = 16,
    .positions = {7, 8, 9},
    .rule = TSampleRule::kEvery,
    .late_detection = 0};
const TReceiverModel kAvrU2x1Receiver{
    .name = "avr-u2x1",
    .manual = "ATmega48A/PA/88A/PA/168A/PA/328/P datasheet; AVR DB data sheet",
    .samples_per_bit = 8,
    .positions = {3, 4, 5},
    .rule = TSampleRule::kEvery,
    .late_detection = 0};

// PIC EUSART: the data recovery block shifts at 16 times the baud rate;
// from the start bit's falling edge it counts half a bit to the centre
// of the start bit, checks it is still low, then a whole bit to the
// centre of each next bit, which a majority detect circuit samples.
// Where the three samples lie is not printed; their middle, at the
// centre, decides a majority on both sides (frame_timing.hpp), so
// the model takes the centre alone. Its frame has one stop bit: a second
// is idle line to it.
const TReceiverModel kPicEusartReceiver{
    .name = "pic-eusart",
    .manual =
        "PIC18F2420/2520/4420/4520 datasheet (EUSART Asynchronous Receiver); "
        "PIC16F1 EUSART, Receiving Data",
    .samples_per_bit = 16,
    .positions = {8},
    .rule = TSampleRule::kEvery,
    .late_detection = 1};

constexpr std::array<const TReceiverModel*, 2> kAvrReceivers{&kAvrU2x0Receiver, &kAvrU2x1Receiver};

// The clock macro of avr-libc (Debian's avr-libc 2.0.0+Atmel3.6.2), which
// <util/setbaud.h> refuses to go without and <util/delay.h> reads, and which
// DxCore and megaTinyCore define as the AVR-Dx and tinyAVR clock alike.
constexpr std::string_view kAvrClockMacro = "F_CPU";

// The classic USART's statements, as avr-libc's <avr/io.h> names them:
// UBRRnH and UBRRnL take UBRR = u - 1 (high byte first, as the datasheet's
// example writes them), U2Xn in UCSRnA set with U2X=1, cleared with U2X=0.
std::vector<TCodeLine> AvrCode(size_t mode, uint64_t units) {
  const uint64_t ubrr = units - 1;
  return {{.target = "UBRR{n}H", .value = ubrr >> 8},
          {.target = "UBRR{n}L", .value = ubrr & 0xFF},
          {.kind = mode == 1 ? TCodeLine::TKind::kSetBits : TCodeLine::TKind::kClearBits,
           .target = "UCSR{n}A",
           .operand = "(1 << U2X{n})"}};
}

// The USART of the megaAVR 0-series, tinyAVR and AVR-Dx, as avr-libc's
// <avr/io.h> names it for these parts (iotn1614.h, iom4809.h, ioavr128db48.h:
// the USART_t struct's BAUD and CTRLB, the RXMODE field's USART_RXMODE_gm and
// its USART_RXMODE_NORMAL_gc and USART_RXMODE_CLK2X_gc): BAUD takes u, then
// CTRLB's RXMODE field is cleared and set to the mode, its other bits (RXEN,
// TXEN, ...) kept; the data sheets' initialization sets the baud rate first.
std::vector<TCodeLine> AvrDxCode(size_t mode, uint64_t units) {
  return {{.target = "USART{n}.BAUD", .value = units, .hex_digits = 4},
          {.kind = TCodeLine::TKind::kClearBits,
           .target = "USART{n}.CTRLB",
           .operand = "USART_RXMODE_gm"},
          {.kind = TCodeLine::TKind::kSetBits,
           .target = "USART{n}.CTRLB",
           .operand = mode == 1 ? "USART_RXMODE_CLK2X_gc" : "USART_RXMODE_NORMAL_gc"}};
}

// The EUSART as XC8's device headers name it (pic/include/pic16f18446.h and
// pic18f46k22.h of XC8 v2.10, the PIC18F45K22's sibling): SPBRGH{n} and
// SPBRG{n} take SPBRGH:SPBRG = u - 1 (0 in SPBRGH in the 8-bit modes), then
// the bit fields TXSTA{n}bits.BRGH and BAUDCON{n}bits.BRG16 take the mode,
// the other bits of TXSTA and BAUDCON kept. Both headers name EUSART1
// SPBRGH1, SPBRG1, TXSTA1 and BAUDCON1 beside their own SP1BRGH or TX1STA
// names, and also SPBRGH, SPBRG, TXSTA and BAUDCON unnumbered, the names of
// the one-EUSART chips' data sheets (PIC18F2420/2520/4420/4520): so "{n}" is
// "1" on a chip and empty for the family.
std::vector<TCodeLine> PicCode(size_t mode, uint64_t units) {
  const uint64_t spbrg = units - 1;
  const bool brg16 = mode >= 2;
  const bool brgh = mode % 2 == 1;
  return {{.target = "SPBRGH{n}", .value = spbrg >> 8},
          {.target = "SPBRG{n}", .value = spbrg & 0xFF},
          {.target = "TXSTA{n}bits.BRGH", .value = brgh ? 1u : 0u, .hex_digits = 0},
          {.target = "BAUDCON{n}bits.BRG16", .value = brg16 ? 1u : 0u, .hex_digits = 0}};
}

TGeneratorFamily AvrFamily() {
  return {
      .name = "avr",
      .title = "AVR USART (ATmega, classic): UBRR, 12 bits",
      .manual =
          "ATmega48/88/168 and ATmega640/1280/2560 datasheets, USART: "
          "Examples of UBRRn Settings for Commonly Used Oscillator Frequencies",
      .register_name = "UBRR",
      .modes = Modes(kAvrModes),
      .register_text = ValueMinusOneText,
      .drivers = {{.name = "avr-libc",
                   .version = "util/setbaud.h, BAUD_TOL 2; 2.2.1, 2.3.1+ (b6c2bb8)",
                   .units = AvrLibcUnits},
                  {.name = "ArduinoCore-avr",
                   .version = "HardwareSerial::begin; 1.8.8 (11b9130)",
                   .units = ArduinoAvrUnits},
                  {.name = "Arduino-usbserial",
                   .version = "8U2/16U2 firmware; ArduinoCore-avr 11b9130, LUFA 100807",
                   .units = ArduinoUsbSerialUnits},
                  {.name = "Due-usbserial",
                   .version = "the Due's 16U2 firmware; ArduinoCore-sam 6844dda",
                   .units = DueUsbSerialUnits}},
      .parse_register = ValueMinusOneParse,
      .receivers = kAvrReceivers,
      .code = AvrCode,
      .code_clock_macro = kAvrClockMacro,
  };
}

constexpr std::array<const TReceiverModel*, 2> kAvrDxReceivers{&kAvrU2x0Receiver,
                                                               &kAvrU2x1Receiver};

TGeneratorFamily AvrDxFamily() {
  return {
      .name = "avr-dx",
      .title = "megaAVR 0-series, tinyAVR 0/1/2, AVR-Dx USART: fractional BAUD, 16 bits",
      .manual =
          "megaAVR 0-series and AVR-Dx datasheets, USART: "
          "The Fractional Baud Rate Generator (BAUD 64 to 65535)",
      .register_name = "BAUD",
      .modes = Modes(kAvrDxModes),
      .register_text = UnitsText,
      .drivers = {{.name = "DxCore/megaTinyCore",
                   .version = "begin; DxCore 1.6.2 c92e357, megaTinyCore 2.6.11 b5758d2",
                   .units = SpenceKondeCoreUnits}},
      .parse_register = UnitsParse,
      // The same receiver as the classic AVR's, CLK2X for U2X: the data sheets
      // print the classic tables under "Error Tolerance".
      .receivers = kAvrDxReceivers,
      .code = AvrDxCode,
      .code_clock_macro = kAvrClockMacro,
  };
}

constexpr auto kPicReceivers = EveryMode<kPicModes.size()>(kPicEusartReceiver);

TGeneratorFamily PicFamily() {
  return {
      .name = "pic",
      .title = "PIC16/PIC18 EUSART: SPBRGH:SPBRG, 8 or 16 bits",
      .manual =
          "PIC18F2420/4520, PIC18F46J11, PIC16F1938 and PIC16LF1904 datasheets, EUSART: "
          "Baud Rate Generator, Baud Rates for Asynchronous Modes",
      .register_name = "SPBRGH:SPBRG",
      .modes = Modes(kPicModes),
      .register_text = ValueMinusOneText,
      .parse_register = ValueMinusOneParse,
      .receivers = kPicReceivers,
      .code = PicCode,
      .code_instance = "",
  };
}

constexpr std::array<TFamilyRow, 3> kFamilyRows{{{0, AvrFamily}, {1, AvrDxFamily}, {2, PicFamily}}};
constexpr std::array<TPlacedReceiver, 3> kReceiverRows{
    {{0, &kAvrU2x0Receiver}, {1, &kAvrU2x1Receiver}, {8, &kPicEusartReceiver}}};

}  // namespace

TVendorRows AvrPicRows() {
  return {kFamilyRows, kReceiverRows};
}

}  // namespace veltrano::rows
