#include "veltrano/test/reference.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace veltrano::fuzz {
namespace {

__extension__ typedef unsigned __int128 TU128;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

TPattern PatternFromBytes(const uint8_t* bytes) {
  TPattern p;
  for (int i = 7; i >= 0; --i) p.significand = (p.significand << 8) | bytes[i];
  const uint32_t top = static_cast<uint32_t>(bytes[8]) | static_cast<uint32_t>(bytes[9]) << 8;
  p.negative = (top & 0x8000u) != 0;
  p.exponent = top & 0x7fffu;
  return p;
}

TPattern PatternOf(long double x) {
  uint8_t bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &x, sizeof x);
  return PatternFromBytes(bytes);
}

TExtended ExtendedFromBytes(const uint8_t* bytes) {
  uint64_t significand = 0;
  for (int i = 7; i >= 0; --i) significand = (significand << 8) | bytes[i];
  const uint16_t sign_exp = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
  return TExtended::FromBits((sign_exp & 0x8000u) != 0, sign_exp & 0x7FFFu, significand);
}

long double LongDoubleOf(TExtended x) {
  const uint64_t significand = x.Significand();
  const uint16_t sign_exp = static_cast<uint16_t>((x.Sign() ? 0x8000u : 0u) | x.BiasedExponent());
  long double v = 0.0L;
  std::memcpy(&v, &significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &sign_exp, 2);
  return v;
}

TKind Classify(const TPattern& p) {
  const bool integer_bit = (p.significand >> 63) != 0;
  const uint64_t fraction = p.significand & ~(uint64_t{1} << 63);
  if (p.exponent == 0) return p.significand == 0 ? TKind::kZero : TKind::kDenormal;
  if (!integer_bit) return TKind::kUnsupported;
  if (p.exponent == 0x7fff) return fraction == 0 ? TKind::kInfinity : TKind::kNaN;
  return TKind::kNormal;
}

std::optional<int64_t> RoundHalfEven(const TPattern& p) {
  if (p.significand == 0) return 0;
  // |value| = significand * 2^scale; a zero exponent scales like exponent 1.
  const int scale = static_cast<int>(p.exponent == 0 ? 1 : p.exponent) - 16383 - 63;
  TU128 magnitude = 0;
  if (scale >= 0) {
    if (scale >= 64) return std::nullopt;
    magnitude = static_cast<TU128>(p.significand) << scale;
  } else if (-scale < 128) {
    const int shift = -scale;
    const TU128 significand = p.significand;
    const TU128 quotient = significand >> shift;
    const TU128 rest = significand - (quotient << shift);
    const TU128 half = static_cast<TU128>(1) << (shift - 1);
    const bool up = rest > half || (rest == half && (quotient & 1) != 0);
    magnitude = quotient + (up ? 1 : 0);
  }
  const TU128 two63 = static_cast<TU128>(1) << 63;
  if (magnitude > (p.negative ? two63 : two63 - 1)) return std::nullopt;
  if (!p.negative) return static_cast<int64_t>(magnitude);
  return magnitude == two63 ? INT64_MIN : -static_cast<int64_t>(magnitude);
}

std::string OneDecimalText(float f, char separator) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof f);
  const bool negative = (bits >> 31) != 0;
  const uint32_t biased = (bits >> 23) & 0xffu;
  const uint32_t mantissa = (bits & 0x7fffffu) | (biased != 0 ? 0x800000u : 0u);
  const int shift =
      static_cast<int>(biased == 0 ? 1 : biased) - 127 - 23;  // |f| = mantissa * 2^shift

  // Tenths of |f|, rounded with ties away from zero.
  const TU128 scaled = static_cast<TU128>(mantissa) * 10;
  TU128 tenths = 0;
  if (shift >= 0) {
    tenths = scaled << shift;  // below 10^19 * 2^4 for |f| < 10^18
  } else if (-shift < 100) {
    const TU128 quotient = scaled >> -shift;
    const TU128 rest = scaled - (quotient << -shift);
    tenths = quotient + (rest >= (static_cast<TU128>(1) << (-shift - 1)) ? 1 : 0);
  }
  std::string text = negative && tenths != 0 ? "-" : "";
  text += std::to_string(static_cast<uint64_t>(tenths / 10));
  text += separator;
  text += static_cast<char>('0' + static_cast<int>(tenths % 10));
  if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
  return text;
}

bool IsFixedTextOf(std::string_view text, long double x, char separator, std::string* why) {
  auto fail = [&](const char* reason) {
    *why = reason;
    return false;
  };
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return fail("blank text");
  std::string_view core = text.substr(first);
  if (core.size() < 4 ? text.size() != 4 : first != 0) return fail("padding is not to 4");

  const bool minus = core.front() == '-';
  if (minus) core.remove_prefix(1);
  // The value shown, rewritten with a full stop for strtold.
  std::string plain;
  bool exponent_form = false;
  const size_t mark = core.find('E');
  if (mark == std::string_view::npos) {
    const size_t sep = core.find(separator);
    if (sep == std::string_view::npos || sep == 0 || sep + 2 != core.size())
      return fail("not digits, separator, one digit");
    for (size_t i = 0; i < core.size(); ++i) {
      if (i != sep && !IsDigit(core[i])) return fail("not a digit");
    }
    if (sep > 1 && core[0] == '0') return fail("leading zero");
    plain = std::string(core.substr(0, sep)) + "." + core[sep + 1];
  } else {
    exponent_form = true;
    std::string_view mantissa = core.substr(0, mark);
    const std::string_view exponent = core.substr(mark + 1);
    if (mantissa.empty() || mantissa[0] < '1' || mantissa[0] > '9')
      return fail("exponent form without a leading digit 1-9");
    plain = mantissa[0];
    if (mantissa.size() > 1) {
      if (mantissa.size() < 3 || mantissa[1] != separator || mantissa.back() == '0')
        return fail("exponent form: bad fraction digits");
      plain += '.';
      for (const char c : mantissa.substr(2)) {
        if (!IsDigit(c)) return fail("exponent form: fraction not digits");
        plain += c;
      }
    }
    if (exponent.empty() || exponent.size() > 4 || exponent[0] == '0')
      return fail("exponent form: bad exponent");
    for (const char c : exponent) {
      if (!IsDigit(c)) return fail("exponent form: exponent not digits");
    }
    if (std::atoi(std::string(exponent).c_str()) < 18) return fail("exponent form below 10^18");
    plain += 'E';
    plain += exponent;
  }

  const long double shown = std::strtold(plain.c_str(), nullptr);
  const long double magnitude = std::fabs(x);
  if (minus != (std::signbit(x) && shown != 0.0L)) return fail("sign");
  // 18 significant digits, each rounding step of their derivation included,
  // are within 10^-17 relative; the one decimal adds half a tenth.
  const long double bound = (exponent_form ? 0.0L : 0.05L) + magnitude * 1e-17L;
  if (std::fabs(shown - magnitude) > bound) return fail("value too far from x");
  if (exponent_form && magnitude < 9e17L) return fail("exponent form below 10^18");
  if (!exponent_form && magnitude >= 1.1e18L) return fail("fixed form at or above 10^18");
  return true;
}

bool IsMessage(const TFailure& failure, std::string_view expected) {
  return failure.Message() == expected;
}

std::string Printable(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, 200)) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127 && c != '\\') {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      shown += hex;
    }
  }
  if (text.size() > 200) shown += "... (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "\nFUZZ CHECK FAILED: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace veltrano::fuzz
