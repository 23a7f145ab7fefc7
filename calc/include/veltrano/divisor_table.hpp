// The divisor table: for each of 13 nominal baud rates and each selected
// prescaler, the UART divisor bdiv of  baud = fosc / (pre * (bdiv + 1))  and
// the deviation in percent of the rate that this divisor really produces.
//
// The five fields are those the window carries; the methods write the table
// through TTable in a fixed order: SetupGrid's layout first, then the cell
// pairs of one prescaler after the other, bdiv before error.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "veltrano/table.hpp"

namespace veltrano {

// The states of the four prescaler check boxes.
struct TPrescalerBoxes {
  bool pre64 = false;
  bool pre16 = false;
  bool pre8 = false;
  bool pre4 = false;
};

class TDivisorTable {
 public:
  // Fills baudtab, lays the table out and sets divmask to 4095 (12 bits).
  void FormCreate(TTable& grid, const TPrescalerBoxes& boxes);

  // Lays the table out from the boxes: 14 rows, 2n+1 columns, the headings,
  // the baud column, pretab and precount, and the window's width (440 for up
  // to two prescalers, 485 for three, 610 for four). Writes no divisor or
  // error cell. Cannot fail.
  void SetupGrid(TTable& grid, const TPrescalerBoxes& boxes);

  // (fosc div (pre * baud)) - 1, the division truncating toward zero:
  //   CalcDivisor(8000000, 64, 1200) -> 103
  //   CalcDivisor(-1000000, 16, 300) -> -209
  // Throws TFailure(kIntegerOverflow) where 32 bits overflow.
  static int32_t CalcDivisor(int32_t fosc, int32_t pre, int32_t baud);

  // "Go": lays the table out, converts the MHz text to fosc and fills every
  // divisor and error cell of the layout. On failure (the ParseDecimal
  // message, kFpOverflow, kInvalidFpOperation, or kRangeCheckError for a Hz
  // value outside 32 bits) the layout stands, fosc keeps its value and no
  // divisor or error cell has been written.
  void GoBtnClick(TTable& grid, const TPrescalerBoxes& boxes, std::string_view mhz_text);

  // The divisor cell text: bare when 0 <= n <= divmask, else "*n*".
  static std::string DivisorText(int32_t n, int32_t divmask);

  std::array<int32_t, 13> baudtab{};
  std::array<int32_t, 4> pretab{};
  int32_t precount = 0;
  int32_t divmask = 0;
  int32_t fosc = 0;
};

// 2^bits - 1 for a divisor width of 8 to 16 bits: 12 -> 4095.
int32_t DivisorMask(int32_t bits);

}  // namespace veltrano
