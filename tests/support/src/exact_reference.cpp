#include "veltrano/test/exact_reference.hpp"

#include <algorithm>

namespace veltrano::reference {
namespace {

__extension__ typedef unsigned __int128 u128;

// num / den to 2 decimals by long division: two digits after the point, then
// a third that decides the rounding (5 or more rounds the magnitude up).
TDecimal LongDivision(bool negative, u128 num, u128 den) {
  u128 value = num / den;
  u128 rest = num % den;
  for (int digit = 0; digit < 2; ++digit) {
    rest *= 10;
    value = value * 10 + rest / den;
    rest %= den;
  }
  rest *= 10;
  if (rest / den >= 5) ++value;
  const auto v = static_cast<int64_t>(value);
  return {negative ? -v : v, 2};
}

struct TTerms {
  bool num_negative;
  u128 num;  // |fclk| * 2^k
  u128 den;  // P * S * u
};

TTerms Terms(const TGeneratorMode& mode, int32_t fclk, uint64_t units) {
  const int64_t f = fclk;
  const u128 magnitude = static_cast<u128>(f < 0 ? -f : f);
  return {f < 0, magnitude * (u128{1} << mode.fraction_bits),
          u128{mode.pre_divider} * u128{mode.oversampling} * u128{units}};
}

// |rate - baud| * den as a magnitude, for the comparisons.
u128 Distance(const TTerms& t, int32_t baud) {
  const u128 bd = t.den * static_cast<u128>(baud);
  if (t.num_negative) return t.num + bd;
  return t.num > bd ? t.num - bd : bd - t.num;
}

}  // namespace

TFigures Figures(const TGeneratorMode& mode, int32_t fclk, int32_t baud, uint64_t units,
                 TPercent tolerance) {
  const TTerms t = Terms(mode, fclk, units);
  const u128 bd = t.den * static_cast<u128>(baud);
  const bool below = t.num_negative || t.num < bd;
  const u128 distance = Distance(t, baud);
  TFigures f;
  f.rate = LongDivision(t.num_negative, t.num, t.den);
  f.error = LongDivision(below, distance * 100, bd);
  f.within =
      distance * 100 * static_cast<u128>(tolerance.den) < static_cast<u128>(tolerance.num) * bd;
  return f;
}

int CompareDistance(const TGeneratorMode& mode1, uint64_t u1, const TGeneratorMode& mode2,
                    uint64_t u2, int32_t fclk, int32_t baud) {
  const TTerms t1 = Terms(mode1, fclk, u1);
  const TTerms t2 = Terms(mode2, fclk, u2);
  // |rate1 - b| vs |rate2 - b|, each |num - b * den| / den.
  const u128 left = Distance(t1, baud) * t2.den;
  const u128 right = Distance(t2, baud) * t1.den;
  return left < right ? -1 : left > right ? 1 : 0;
}

uint64_t NearestByTrial(const TGeneratorMode& mode, int32_t fclk, int32_t baud, uint64_t lo,
                        uint64_t hi) {
  uint64_t best = lo;
  for (uint64_t u = lo + 1; u <= hi && u > lo; ++u) {
    if (CompareDistance(mode, u, mode, best, fclk, baud) <= 0) best = u;
  }
  return best;
}

uint64_t NearestByTrial(const TGeneratorMode& m, int32_t fclk, int32_t baud) {
  if (m.max_units - m.min_units < 4096)
    return NearestByTrial(m, fclk, baud, m.min_units, m.max_units);
  const uint64_t ideal =
      fclk <= 0 ? m.max_units
                : (static_cast<uint64_t>(fclk) << m.fraction_bits) /
                      (uint64_t{m.pre_divider} * m.oversampling * static_cast<uint64_t>(baud));
  const uint64_t lo = std::clamp<uint64_t>(ideal, m.min_units + 64, m.max_units - 64) - 64;
  uint64_t nearest = NearestByTrial(m, fclk, baud, lo, lo + 128);
  for (const uint64_t end : {m.min_units, m.max_units}) {
    const int order = CompareDistance(m, end, m, nearest, fclk, baud);
    if (order < 0 || (order == 0 && end > nearest)) nearest = end;
  }
  return nearest;
}

}  // namespace veltrano::reference
