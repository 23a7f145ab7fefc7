// The number text forms, against tables of texts and values whose every
// character matters.
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "veltrano/failure.hpp"
#include "veltrano/numtext.hpp"
#include "veltrano/separator.hpp"

namespace veltrano {
namespace {

// Runs each test with the full stop, whatever the machine's locale says.
class NumTextTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalSeparator('.'); }
  void TearDown() override { SetDecimalSeparator('.'); }
};

std::string FailureOf(auto&& call) {
  try {
    call();
  } catch (const TFailure& failure) {
    return failure.what();
  }
  return "(no failure)";
}

bool SameBits(long double a, long double b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

// --- ParseDecimal ---------------------------------------------------------

struct TParseCase {
  const char* name;
  const char* text;
  char separator;
  std::optional<long double> value;  // nullopt: invalid text
};
void PrintTo(const TParseCase& c, std::ostream* os) {
  *os << c.name;
}

const TParseCase kParseCases[] = {
    {"integer", "16", '.', 16.0L},
    {"nearest_extended", "7.3728", '.', 7.3728L},
    {"blanks_around", "  16 ", '.', 16.0L},
    {"plus_and_leading_separator", "+.5", '.', 0.5L},
    {"trailing_separator", "5.", '.', 5.0L},
    {"separator_alone", ".", '.', 0.0L},
    {"minus_separator_is_negative_zero", "-.", '.', -0.0L},
    {"minus_zero", "-0", '.', -0.0L},
    {"mark_without_digits", "1e", '.', 1.0L},
    {"mark_and_sign_without_digits", "1E+", '.', 1.0L},
    {"separator_then_exponent", ".e5", '.', 0.0L},
    {"negative_exponent", "2.5e-1", '.', 0.25L},
    {"signed_mantissa_and_exponent", "-1.5E+3", '.', -1500.0L},
    {"near_top_of_range", "1e4932", '.', 1e4932L},
    {"zero_with_largest_exponent", "0e4999", '.', 0.0L},
    {"denormal", "1e-4950", '.', 3 * LDBL_TRUE_MIN},
    {"underflow_to_zero", "1e-4951", '.', 0.0L},
    {"above_range", "1.2e4932", '.', {}},
    {"exponent_overflows", "1e4999", '.', {}},
    {"leading_zeros_do_not_count", "1e0000004999", '.', {}},
    {"exponent_above_4999", "1e5000", '.', {}},
    {"zero_exponent_above_4999", "0e5000", '.', {}},
    {"empty", "", '.', {}},
    {"blanks_only", "   ", '.', {}},
    {"sign_alone", "+", '.', {}},
    {"exponent_alone", "e5", '.', {}},
    {"blank_after_sign", "- 5", '.', {}},
    {"two_separators", "1.2.3", '.', {}},
    {"comma_with_full_stop_setting", "1,5", '.', {}},
    {"comma_setting", "1,5", ',', 1.5L},
    {"full_stop_with_comma_setting", "1.5", ',', {}},
    {"comma_setting_same_value", "7,3728", ',', 7.3728L},
    {"grouping_blank", "1 000", '.', {}},
    {"tab", "\t16", '.', {}},
    {"unit", "16 MHz", '.', {}},
    {"hex", "0x10", '.', {}},
    {"inf", "inf", '.', {}},
    {"nan", "nan", '.', {}},
};

class ParseDecimalTest : public NumTextTest, public ::testing::WithParamInterface<TParseCase> {};

TEST_P(ParseDecimalTest, ReadsOrRejects) {
  const TParseCase& c = GetParam();
  SetDecimalSeparator(c.separator);
  if (c.value) {
    const long double got = ParseDecimal(c.text).Raw();
    EXPECT_TRUE(SameBits(got, *c.value)) << "got " << got << " want " << *c.value;
  } else {
    EXPECT_EQ(FailureOf([&] { ParseDecimal(c.text); }),
              std::string("'") + c.text + "' is not a valid floating point value");
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseDecimalTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NumTextTest, DigitsBeyondTheRangeFailEvenWhenScaledBack) {
  // 5000 digits overflow while being read; the exponent would bring the value
  // back into range, and the fraction digits below would scale it to zero.
  const std::string huge = std::string(5000, '9') + "e-4999";
  EXPECT_NE(FailureOf([&] { ParseDecimal(huge); }), "(no failure)");
  const std::string huge_scaled_to_zero = std::string(5000, '9') + "." + std::string(5000, '0');
  EXPECT_NE(FailureOf([&] { ParseDecimal(huge_scaled_to_zero); }), "(no failure)");
  // Many fraction digits on a small value scale to zero without failing.
  EXPECT_TRUE(SameBits(ParseDecimal("0." + std::string(6000, '0') + "1").Raw(), 0.0L));
}

TEST_F(NumTextTest, ParseDecimalLeavesTheStatusFlagsClear) {
  for (const char* text : {"1.2e4932", "7.3728", "1e-4951", "junk"}) {
    std::feraiseexcept(FE_INEXACT);
    try {
      ParseDecimal(text);
    } catch (const TFailure&) {
    }
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << text;
  }
}

// --- ScalePow10 and the powers of ten ---------------------------------------

TEST_F(NumTextTest, PowersOfTenAreTheNearestExtendedValues) {
  // glibc's strtold rounds correctly, independently of the compiler.
  auto nearest = [](int n) { return std::strtold(("1e" + std::to_string(n)).c_str(), nullptr); };
  for (int a = 0; a < 32; ++a) EXPECT_EQ(TExtended::Pow10Small(a).Raw(), nearest(a)) << a;
  for (int b = 1; b < 16; ++b) EXPECT_EQ(TExtended::Pow10Medium(b).Raw(), nearest(32 * b)) << b;
  for (int c = 1; c < 10; ++c) EXPECT_EQ(TExtended::Pow10Large(c).Raw(), nearest(512 * c)) << c;
}

TEST_F(NumTextTest, ScalePow10StepsAndLimits) {
  const TExtended three = TExtended::FromInt(3);
  EXPECT_EQ(ScalePow10(three, 0).Raw(), 3.0L);
  EXPECT_EQ(ScalePow10(three, 5).Raw(), 300000.0L);
  EXPECT_EQ(ScalePow10(three, -1).Raw(), 3.0L / 10.0L);
  // 10^-4950 is 10^-22, then 10^-320, then 10^-4608: three rounded divisions.
  EXPECT_EQ(ScalePow10(TExtended::FromInt(1), -4950).Raw(), 1.0L / 1e22L / 1e320L / 1e4608L);
  EXPECT_TRUE(SameBits(ScalePow10(TExtended::FromRaw(INFINITY), -5120).Raw(), 0.0L));
  EXPECT_TRUE(SameBits(ScalePow10(-three, -6000).Raw(), 0.0L));
}

// --- Frequency in Hz --------------------------------------------------------

struct THzCase {
  const char* name;
  const char* text;
  int64_t hz;
  const char* failure;  // nullptr: succeeds with hz
};
void PrintTo(const THzCase& c, std::ostream* os) {
  *os << c.name;
}

const THzCase kHzCases[] = {
    {"whole", "16", 16000000, nullptr},
    {"uart_quartz", "1.8432", 1843200, nullptr},
    {"avr_quartz", "7.3728", 7372800, nullptr},
    {"quartz_11", "11.0592", 11059200, nullptr},
    {"half_ties_to_even_zero", "0.0000005", 0, nullptr},
    {"one_and_a_half_to_two", "0.0000015", 2, nullptr},
    {"two_and_a_half_to_two", "0.0000025", 2, nullptr},
    {"exact_tie_to_even", "12.0000005", 12000000, nullptr},
    {"one_ulp_above_tie", "16.0000005", 16000001, nullptr},
    {"int32_max", "2147.483647", 2147483647, nullptr},
    {"int32_min", "-2147.483648", -2147483648LL, nullptr},
    {"beyond_int32", "2147.483648", 2147483648LL, nullptr},
    {"beyond_int64", "1e13", 0, kInvalidFpOperation},
    {"far_beyond_int64", "1e500", 0, kInvalidFpOperation},
    {"negative_beyond_int64", "-1e13", 0, kInvalidFpOperation},
    {"product_overflows", "1e4930", 0, kFpOverflow},
    {"not_a_number", "abc", 0, "'abc' is not a valid floating point value"},
};

class FrequencyHzTest : public NumTextTest, public ::testing::WithParamInterface<THzCase> {};

TEST_P(FrequencyHzTest, ConvertsOrFails) {
  const THzCase& c = GetParam();
  if (c.failure == nullptr) {
    EXPECT_EQ(FrequencyHz(c.text), c.hz);
  } else {
    EXPECT_EQ(FailureOf([&] { FrequencyHz(c.text); }), c.failure);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_INVALID), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, FrequencyHzTest, ::testing::ValuesIn(kHzCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NumTextTest, RoundNearestTiesToEvenAndRange) {
  const struct {
    long double x;
    int64_t want;
  } cases[] = {{2.5L, 2},
               {3.5L, 4},
               {-2.5L, -2},
               {-3.5L, -4},
               {0.49999999999999999995L, 0},
               {-9223372036854775808.0L, INT64_MIN},
               {9223372036854775807.0L, INT64_MAX},
               {9223372036854775807.0L - 0.5L, INT64_MAX - 1}};
  for (const auto& c : cases) EXPECT_EQ(RoundNearest(TExtended::FromRaw(c.x)), c.want) << c.x;
  for (long double bad : {9223372036854775808.0L, -9223372036854775809.0L,
                          std::numeric_limits<long double>::quiet_NaN(),
                          std::numeric_limits<long double>::infinity()}) {
    EXPECT_EQ(FailureOf([&] { RoundNearest(TExtended::FromRaw(bad)); }), kInvalidFpOperation);
  }
}

// --- IntText ----------------------------------------------------------------

TEST(IntTextTest, Digits) {
  const struct {
    int32_t n;
    const char* text;
  } cases[] = {{0, "0"},
               {300, "300"},
               {1000000, "1000000"},
               {-1, "-1"},
               {2147483647, "2147483647"},
               {INT32_MIN, "-2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(IntText(c.n), c.text);
}

// --- FixedText --------------------------------------------------------------

struct TFixedCase {
  const char* name;
  long double value;
  char separator;
  const char* text;
};
void PrintTo(const TFixedCase& c, std::ostream* os) {
  *os << c.name;
}

// Values given as floats stand for the 32-bit float nearest to the literal.
const TFixedCase kFixedCases[] = {
    {"zero", 0.0f, '.', " 0.0"},
    {"negative_zero", -0.0f, '.', " 0.0"},
    {"rounds_down_to_zero", 0.04f, '.', " 0.0"},
    {"negative_rounds_to_zero_without_sign", -0.04f, '.', " 0.0"},
    {"float_just_above_tie", 0.05f, '.', " 0.1"},
    {"negative_float_just_above_tie", -0.05f, '.', "-0.1"},
    {"eighth", 0.125f, '.', " 0.1"},
    {"tie_away_from_zero", 0.25f, '.', " 0.3"},
    {"float_just_below_tie", 0.35f, '.', " 0.3"},
    {"tie_three_quarters", 0.75f, '.', " 0.8"},
    {"tie_one_and_a_quarter", 1.25f, '.', " 1.3"},
    {"negative_tie", -1.25f, '.', "-1.3"},
    {"tie_two_and_a_quarter", 2.25f, '.', " 2.3"},
    {"carry_into_units", 1.95f, '.', " 2.0"},
    {"nine_point_nine_five_float", 9.95f, '.', " 9.9"},
    {"carry_widens", 9.96f, '.', "10.0"},
    {"two_integer_digits", 12.34f, '.', "12.3"},
    {"comma", 12.34f, ',', "12,3"},
    {"below_one_hundred", 99.95f, '.', "99.9"},
    {"five_characters", 99.96f, '.', "100.0"},
    {"error_threshold", 2.0f, '.', " 2.0"},
    {"tiny_float", 1e-45f, '.', " 0.0"},
    {"extended_0_15", 0.15L, '.', " 0.2"},
    {"extended_just_below_tie_rounds_up", 0.049999999999999999996L, '.', " 0.1"},
    {"extended_below_tie", 0.04999999999999999994L, '.', " 0.0"},
    {"eighteen_digits", 123456789012345678.0L, '.', "123456789012345678.0"},
    {"exponent_form", 1e18L, '.', "1E18"},
    {"exponent_form_fraction", 1.5e18L, '.', "1.5E18"},
    {"exponent_form_comma", 1.5e18L, ',', "1,5E18"},
    {"negative_exponent_form", -123456789012345678901.0L, '.', "-1.23456789012345679E20"},
    {"extended_denormal", LDBL_TRUE_MIN, '.', " 0.0"},
    {"infinity", INFINITY, '.', " INF"},
    {"negative_infinity", -INFINITY, '.', "-INF"},
    {"nan", NAN, '.', " NAN"},
    {"negative_nan_has_no_sign", -NAN, '.', " NAN"},
};

class FixedTextTest : public NumTextTest, public ::testing::WithParamInterface<TFixedCase> {};

TEST_P(FixedTextTest, FormatsLikePercent4Point1f) {
  const TFixedCase& c = GetParam();
  SetDecimalSeparator(c.separator);
  EXPECT_EQ(FixedText(TExtended::FromRaw(c.value)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Values, FixedTextTest, ::testing::ValuesIn(kFixedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every float below 10^17, sampled across its bit patterns, against exact
// rounding to one decimal with ties away from zero, done in integers.
__extension__ typedef unsigned __int128 TU128;

std::string ReferenceFixedText(float f) {
  int exp2 = 0;
  const float m = std::frexp(std::fabs(f), &exp2);
  const auto mant = static_cast<TU128>(std::ldexp(m, 24));
  const int shift = exp2 - 24;  // |f| = mant * 2^shift
  TU128 tenths = 0;
  if (shift >= 0) {
    tenths = (mant * 10) << shift;
  } else if (-shift < 100) {
    const TU128 num = mant * 10;
    const TU128 quotient = num >> -shift;
    const TU128 rest = num - (quotient << -shift);
    tenths = quotient + (rest >= (static_cast<TU128>(1) << (-shift - 1)) ? 1 : 0);
  }
  std::string text = (std::signbit(f) && tenths != 0) ? "-" : "";
  text += std::to_string(static_cast<uint64_t>(tenths / 10)) + "." +
          std::to_string(static_cast<int>(tenths % 10));
  if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
  return text;
}

TEST_F(NumTextTest, FixedTextOfFloatsIsExactRoundingHalfAway) {
  const float top = 1e17f;
  uint32_t top_bits = 0;
  std::memcpy(&top_bits, &top, sizeof top);
  int checked = 0;
  for (uint32_t bits = 0; bits < top_bits; bits += 7919) {
    for (uint32_t sign : {0u, 0x80000000u}) {
      const uint32_t pattern = bits | sign;
      float f = 0;
      std::memcpy(&f, &pattern, sizeof f);
      ASSERT_EQ(FixedText(TExtended::FromFloat(f)), ReferenceFixedText(f)) << std::hexfloat << f;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100000);
}

// --- The failure display text -------------------------------------------

TEST(DisplayTextTest, PeriodRule) {
  EXPECT_EQ(DisplayText("Range check error"), "Range check error.");
  EXPECT_EQ(DisplayText("'abc' is not a valid floating point value"),
            "'abc' is not a valid floating point value.");
  EXPECT_EQ(DisplayText(""), "");
  EXPECT_EQ(DisplayText("ends."), "ends.");
  EXPECT_EQ(DisplayText("ends-"), "ends-");
  EXPECT_EQ(DisplayText("ends'"), "ends'");
  EXPECT_EQ(DisplayText("ends "), "ends ");
  EXPECT_EQ(DisplayText("ends/"), "ends/.");  // '/' is 47
  EXPECT_EQ(DisplayText("caf\xc3\xa9"), "caf\xc3\xa9.");
}

}  // namespace
}  // namespace veltrano
