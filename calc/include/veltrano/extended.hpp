// The extended number: IEEE 754 double-extended (sign, 15-bit exponent,
// 64-bit significand with explicit integer bit), every step rounded to
// nearest with ties to even.
//
// Every extended-precision step of the program goes through this type. Today
// it is backed by the x87 `long double`; a software implementation of the same
// format can replace extended.cpp and the inline bodies here without touching
// the conversions that use it.
//
// Failures are never trapped. Overflow gives an infinity and an invalid
// operation a NaN, so callers detect them by range tests on the result
// (IsInf, IsNaN) rather than by unmasked exceptions.
#pragma once

#include <cfloat>
#include <cstdint>

namespace veltrano {

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381,
              "Veltrano needs long double to be the x87 80-bit extended format; "
              "port TExtended to a software implementation for this platform");

class TExtended {
 public:
  constexpr TExtended() = default;

  static TExtended FromInt(int64_t n);
  // Widens a 32-bit float exactly.
  static TExtended FromFloat(float f);

  // One rounded step each.
  friend TExtended operator+(TExtended a, TExtended b);
  friend TExtended operator-(TExtended a, TExtended b);
  friend TExtended operator*(TExtended a, TExtended b);
  friend TExtended operator/(TExtended a, TExtended b);
  // Exact.
  TExtended operator-() const;
  TExtended Abs() const;

  friend bool operator==(TExtended a, TExtended b) { return a.v_ == b.v_; }
  friend bool operator<(TExtended a, TExtended b) { return a.v_ < b.v_; }
  friend bool operator>=(TExtended a, TExtended b) { return a.v_ >= b.v_; }

  bool IsNaN() const;
  bool IsInf() const;
  bool IsZero() const { return v_ == 0.0L; }
  bool IsDenormal() const;
  bool SignBit() const;
  // b with 2^b <= |x| < 2^(b+1); only for finite, non-zero, normal x.
  int Exponent2() const;

  // The nearest whole number, ties to even, still as an extended number.
  TExtended RoundIntegral() const;
  // Precondition: integral and within the int64 range.
  int64_t ToInt64() const;
  // Rounds to the nearest 32-bit float, ties to even.
  float ToFloat() const;

  // Powers of ten: each the extended value nearest to its power.
  static TExtended Pow10Small(int a);   // 10^a,       0 <= a <= 31
  static TExtended Pow10Medium(int b);  // 10^(32b),   1 <= b <= 15
  static TExtended Pow10Large(int c);   // 10^(512c),  1 <= c <= 9

  // The backing value, for tests and diagnostics only.
  long double Raw() const { return v_; }
  static TExtended FromRaw(long double v) {
    TExtended e;
    e.v_ = v;
    return e;
  }

 private:
  long double v_ = 0.0L;
};

// Clears the floating-point status flags (overflow, invalid, and the rest).
// The conversions clear them where a run of theirs begins or ends, so that a
// flag raised by one run never carries into the next.
void ClearFpuFlags();

}  // namespace veltrano
