#include "veltrano/divisor_table.hpp"

#include <string>

#include "veltrano/extended.hpp"
#include "veltrano/failure.hpp"
#include "veltrano/numtext.hpp"

namespace veltrano {
namespace {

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
auto& At(Array&& array, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= array.size()) throw TFailure(kRangeCheckError);
  return array[index];
}

}  // namespace

TLayout SetupGrid(TTable& grid, const TPrescalerSet& prescalers,
                  std::span<const int32_t> baudtab) {
  const auto rates = static_cast<int32_t>(baudtab.size());
  grid.SetRowCount(rates + 1);
  grid.SetCell(0, 0, "baud");
  grid.SetColCount(2 * prescalers.Count() + 1);
  TLayout layout;
  int32_t k = 0;
  for (size_t i = 0; i < kPrescalers.size(); ++i) {
    if (!prescalers.Has(i)) continue;
    grid.SetCell(2 * k + 1, 0, kPrescalers[i].bdiv_heading);
    grid.SetCell(2 * k + 2, 0, kPrescalers[i].error_heading);
    layout.pretab[static_cast<size_t>(k)] = kPrescalers[i].value;
    ++k;
  }
  layout.precount = k;
  for (int32_t r = 1; r <= rates; ++r) grid.SetCell(0, r, IntText(At(baudtab, r - 1)));
  return layout;
}

int32_t CalcDivisor(int32_t fosc, int32_t pre, int32_t baud) {
  return Sub(Div(fosc, Mul(pre, baud)), 1);
}

std::string DivisorText(int32_t n, TDivisorMask divmask) {
  std::string text = IntText(n);
  return divmask.Holds(n) ? text : "*" + text + "*";
}

int32_t FoscHz(std::string_view mhz_text, TNumberFormat format) {
  const int64_t hz = FrequencyHz(mhz_text, format);
  if (hz < INT32_MIN || hz > INT32_MAX) throw TFailure(kRangeCheckError);
  return static_cast<int32_t>(hz);
}

int32_t FillTable(TTable& grid, const TLayout& layout, std::span<const int32_t> baudtab,
                  std::string_view mhz_text, TDivisorMask divmask, TNumberFormat format) {
  const int32_t fosc = FoscHz(mhz_text, format);
  const auto rates = static_cast<int32_t>(baudtab.size());
  const TExtended one = TExtended::FromInt(1);
  const TExtended hundred = TExtended::FromInt(100);
  for (int32_t i = 1; i <= layout.precount; ++i) {
    const int32_t p = At(layout.pretab, i - 1);
    for (int32_t r = 1; r <= rates; ++r) {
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
  return fosc;
}

TComputed Compute(TTable& grid, const TPrescalerSet& prescalers,
                  std::span<const int32_t> baudtab, std::string_view mhz_text,
                  TDivisorMask divmask, TNumberFormat format) {
  TComputed computed;
  computed.layout = SetupGrid(grid, prescalers, baudtab);
  computed.fosc = FillTable(grid, computed.layout, baudtab, mhz_text, divmask, format);
  return computed;
}

}  // namespace veltrano
