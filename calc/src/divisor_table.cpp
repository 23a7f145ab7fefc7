#include "veltrano/divisor_table.hpp"

#include <string>

#include "veltrano/extended.hpp"
#include "veltrano/failure.hpp"
#include "veltrano/numtext.hpp"

namespace veltrano {
namespace {

constexpr std::array<int32_t, kBaudRateCount> kBaudRates = {
    300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 250000, 500000, 1000000};

struct TPrescaler {
  int32_t value;
  bool TPrescalerSet::*selected;
  const char* bdiv_heading;
  const char* error_heading;
};
constexpr std::array<TPrescaler, kPrescalerCount> kPrescalers = {{
    {64, &TPrescalerSet::pre64, "div64_bdiv", "div64_error%"},
    {16, &TPrescalerSet::pre16, "div16_bdiv", "div16_error%"},
    {8, &TPrescalerSet::pre8, "div8_bdiv", "div8_error%"},
    {4, &TPrescalerSet::pre4, "div4_bdiv", "div4_error%"},
}};

int32_t Add(int32_t a, int32_t b) {
  int32_t r;
  if (__builtin_add_overflow(a, b, &r)) throw TFailure(kIntegerOverflow);
  return r;
}
int32_t Sub(int32_t a, int32_t b) {
  int32_t r;
  if (__builtin_sub_overflow(a, b, &r)) throw TFailure(kIntegerOverflow);
  return r;
}
int32_t Mul(int32_t a, int32_t b) {
  int32_t r;
  if (__builtin_mul_overflow(a, b, &r)) throw TFailure(kIntegerOverflow);
  return r;
}
int32_t Div(int32_t a, int32_t b) {
  if (b == 0) throw TFailure("Division by zero");
  if (a == INT32_MIN && b == -1) throw TFailure(kIntegerOverflow);
  return a / b;
}

template <typename Array>
auto& At(Array& array, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= array.size()) throw TFailure(kRangeCheckError);
  return array[index];
}

}  // namespace

TDivisorTable::TDivisorTable() : baudtab(kBaudRates) {}

void TDivisorTable::SetupGrid(TTable& grid, const TPrescalerSet& prescalers) {
  grid.SetRowCount(kTableRows);
  grid.SetCell(0, 0, "baud");
  int32_t n = 0;
  for (const TPrescaler& p : kPrescalers) n += prescalers.*p.selected ? 1 : 0;
  grid.SetColCount(2 * n + 1);
  int32_t k = 0;
  for (const TPrescaler& p : kPrescalers) {
    if (!(prescalers.*p.selected)) continue;
    grid.SetCell(2 * k + 1, 0, p.bdiv_heading);
    grid.SetCell(2 * k + 2, 0, p.error_heading);
    pretab[k] = p.value;
    ++k;
  }
  precount = k;
  grid.SetOuterWidth(k <= 2   ? kWidthUpToTwoPrescalers
                     : k == 3 ? kWidthThreePrescalers
                              : kWidthFourPrescalers);
  for (int32_t r = 1; r <= kBaudRateCount; ++r) grid.SetCell(0, r, IntText(baudtab[r - 1]));
}

int32_t TDivisorTable::CalcDivisor(int32_t fosc, int32_t pre, int32_t baud) {
  return Sub(Div(fosc, Mul(pre, baud)), 1);
}

std::string TDivisorTable::DivisorText(int32_t n, TDivisorMask divmask) {
  std::string text = IntText(n);
  return divmask.Holds(n) ? text : "*" + text + "*";
}

void TDivisorTable::Compute(TTable& grid, const TPrescalerSet& prescalers,
                            std::string_view mhz_text, TNumberFormat format) {
  SetupGrid(grid, prescalers);
  const int64_t hz = FrequencyHz(mhz_text, format);
  if (hz < INT32_MIN || hz > INT32_MAX) throw TFailure(kRangeCheckError);
  fosc = static_cast<int32_t>(hz);
  const TExtended one = TExtended::FromInt(1);
  const TExtended hundred = TExtended::FromInt(100);
  for (int32_t i = 1; i <= precount; ++i) {
    const int32_t p = At(pretab, i - 1);
    for (int32_t r = 1; r <= kBaudRateCount; ++r) {
      const int32_t b = At(baudtab, r - 1);
      const int32_t n = CalcDivisor(fosc, p, b);
      grid.SetCell(2 * i - 1, r, DivisorText(n, divmask));
      if (n < 0) {
        grid.SetCell(2 * i, r, "*");
        continue;
      }
      const int32_t a = Div(fosc, Mul(p, Add(n, 1)));
      const TExtended exact = (TExtended::FromInt(a) / TExtended::FromInt(b) - one) * hundred;
      const float e = exact.ToFloat();
      const std::string t = FixedText(TExtended::FromFloat(e), format);
      grid.SetCell(2 * i, r,
                   (e >= kErrorLimitPercent || e <= -kErrorLimitPercent) ? "*" + t + "*" : t);
    }
  }
}

}  // namespace veltrano
