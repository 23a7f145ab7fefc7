#include "veltrano/extended.hpp"

#include <cfenv>
#include <cmath>

namespace veltrano {
namespace {

// Pins a value in an x87 register at this point of the program: the optimiser
// can neither fold the step that made it with its neighbours nor move it past
// a status-flag access (the memory clobber orders it with every call).
inline long double Pin(long double x) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("" : "+t"(x) : : "memory");
#else
  asm volatile("" : "+m"(x) : : "memory");
#endif
  return x;
}

constexpr long double kPow10Small[32] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L,
    1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L,
    1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L,
};
constexpr long double kPow10Medium[16] = {
    1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L, 1e192L, 1e224L,
    1e256L, 1e288L, 1e320L, 1e352L, 1e384L, 1e416L, 1e448L, 1e480L,
};
constexpr long double kPow10Large[10] = {
    1e0L, 1e512L, 1e1024L, 1e1536L, 1e2048L, 1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L,
};

}  // namespace

TExtended TExtended::FromInt(int64_t n) {
  return FromRaw(Pin(static_cast<long double>(n)));
}
TExtended TExtended::FromFloat(float f) {
  return FromRaw(Pin(static_cast<long double>(f)));
}

TExtended operator+(TExtended a, TExtended b) {
  return TExtended::FromRaw(Pin(Pin(a.v_) + Pin(b.v_)));
}
TExtended operator-(TExtended a, TExtended b) {
  return TExtended::FromRaw(Pin(Pin(a.v_) - Pin(b.v_)));
}
TExtended operator*(TExtended a, TExtended b) {
  return TExtended::FromRaw(Pin(Pin(a.v_) * Pin(b.v_)));
}
TExtended operator/(TExtended a, TExtended b) {
  return TExtended::FromRaw(Pin(Pin(a.v_) / Pin(b.v_)));
}
TExtended TExtended::operator-() const {
  return FromRaw(-v_);
}
TExtended TExtended::Abs() const {
  return FromRaw(std::fabs(v_));
}

bool TExtended::IsNaN() const {
  return std::isnan(v_);
}
bool TExtended::IsInf() const {
  return std::isinf(v_);
}
bool TExtended::IsDenormal() const {
  return std::fpclassify(v_) == FP_SUBNORMAL;
}
bool TExtended::SignBit() const {
  return std::signbit(v_);
}
int TExtended::Exponent2() const {
  return std::ilogb(v_);
}

// frndint under the default control word: to nearest, ties to even.
TExtended TExtended::RoundIntegral() const {
  return FromRaw(Pin(std::nearbyint(Pin(v_))));
}
int64_t TExtended::ToInt64() const {
  return static_cast<int64_t>(v_);
}
float TExtended::ToFloat() const {
  volatile float f = static_cast<float>(Pin(v_));
  return f;
}

TExtended TExtended::Pow10Small(int a) {
  return FromRaw(kPow10Small[a]);
}
TExtended TExtended::Pow10Medium(int b) {
  return FromRaw(kPow10Medium[b]);
}
TExtended TExtended::Pow10Large(int c) {
  return FromRaw(kPow10Large[c]);
}

void ClearFpuFlags() {
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace veltrano
