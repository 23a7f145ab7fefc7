// The divisor table: for each of 13 nominal baud rates and each selected
// prescaler, the UART divisor bdiv of  baud = fosc / (pre * (bdiv + 1))  and
// the deviation in percent of the rate that this divisor really produces.
//
// The table is written through TTable in a fixed order: SetupGrid's layout
// first, then the cell pairs of one prescaler after the other, bdiv before
// error.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "veltrano/number_format.hpp"
#include "veltrano/table.hpp"

namespace veltrano {

// The nominal rates, 300 to 1000000 baud: one table row each, below the
// heading row.
inline constexpr int32_t kBaudRateCount = 13;
inline constexpr int32_t kTableRows = kBaudRateCount + 1;
// The prescalers 64, 16, 8 and 4: each selected one owns two columns.
inline constexpr int32_t kPrescalerCount = 4;
// The window's outer width for a layout: two column pairs fit the narrowest
// window; a third and a fourth pair widen it.
inline constexpr int32_t kWidthUpToTwoPrescalers = 440;
inline constexpr int32_t kWidthThreePrescalers = 485;
inline constexpr int32_t kWidthFourPrescalers = 610;

// An error cell is marked when the rate is this many percent or more off:
// sender and receiver may each be about this far off before a frame's last
// bits are sampled outside their slots.
inline constexpr float kErrorLimitPercent = 2.0f;

// Which of the four prescalers the table shows.
struct TPrescalerSet {
  bool pre64 = false;
  bool pre16 = false;
  bool pre8 = false;
  bool pre4 = false;
};

// The width of the divisor register, kept as the mask of the divisors it
// holds: 2^bits - 1 for 8 to 16 bits, so 255 to 65535. No other value can be
// made.
class TDivisorMask {
 public:
  static constexpr int32_t kMinBits = 8;
  static constexpr int32_t kMaxBits = 16;
  // The width of both AVR presets, and the table's width at start.
  static constexpr int32_t kDefaultBits = 12;

  // 12 bits: 4095.
  constexpr TDivisorMask() = default;
  // ForBits(12) -> 4095; nullopt for bits outside 8..16.
  static constexpr std::optional<TDivisorMask> ForBits(int32_t bits) {
    if (bits < kMinBits || bits > kMaxBits) return std::nullopt;
    return TDivisorMask(bits);
  }

  constexpr int32_t Bits() const { return bits_; }
  constexpr int32_t Value() const { return static_cast<int32_t>((1u << bits_) - 1u); }
  // Whether the register holds n: (n AND mask) = n, so 0 <= n <= Value().
  constexpr bool Holds(int32_t n) const { return (n & Value()) == n; }

  friend constexpr bool operator==(TDivisorMask, TDivisorMask) = default;

 private:
  explicit constexpr TDivisorMask(int32_t bits) : bits_(bits) {}
  int32_t bits_ = kDefaultBits;
};

class TDivisorTable {
 public:
  // baudtab holds the 13 rates, divmask is 12 bits, the other fields are 0.
  TDivisorTable();

  // Lays the table out for these prescalers: 14 rows, 2n+1 columns, the
  // headings, the baud column, pretab and precount, and the window's width
  // (440 for up to two prescalers, 485 for three, 610 for four). Writes no
  // divisor or error cell. Cannot fail.
  void SetupGrid(TTable& grid, const TPrescalerSet& prescalers);

  // (fosc div (pre * baud)) - 1, the division truncating toward zero:
  //   CalcDivisor(8000000, 64, 1200) -> 103
  //   CalcDivisor(-1000000, 16, 300) -> -209
  // Throws TFailure(kIntegerOverflow) where 32 bits overflow.
  static int32_t CalcDivisor(int32_t fosc, int32_t pre, int32_t baud);

  // Computes the table for this frequency text in MHz: lays it out, converts
  // the text to fosc and fills every divisor and error cell of the layout.
  //   Compute(grid, {.pre16 = true}, "1.8432", {}) -> fosc 1843200; cell (1, 1) "383"
  // On failure (the ParseDecimal message, kFpOverflow, kInvalidFpOperation,
  // or kRangeCheckError for a Hz value outside 32 bits) the layout stands,
  // fosc keeps its value and no divisor or error cell has been written.
  void Compute(TTable& grid, const TPrescalerSet& prescalers, std::string_view mhz_text,
               TNumberFormat format);

  // The divisor cell text: bare when the register holds n, else "*n*".
  //   DivisorText(4095, 12 bits) -> "4095"   DivisorText(4096, 12 bits) -> "*4096*"
  static std::string DivisorText(int32_t n, TDivisorMask divmask);

  std::array<int32_t, kBaudRateCount> baudtab{};
  std::array<int32_t, kPrescalerCount> pretab{};
  int32_t precount = 0;
  TDivisorMask divmask;
  int32_t fosc = 0;
};

}  // namespace veltrano
