#include "veltrano/link/link_check.hpp"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "numbers/exact_arithmetic.hpp"
#include "sampling/frame_timing_internal.hpp"
#include "veltrano/numbers/failure.hpp"

// Bounds of the arithmetic. The transmitter's edges E are in ticks of
// 1 / Ed seconds, Ed = 2 * tick_rate <= 2^40, and a frame of at most 13 bits
// of at most 2 * 2^44 ticks ends below 2^49. A receiver's decisive sample of
// bit i lies at Tn / Td seconds with
//   Td = S * den * tick_rate         <= 2^6 * 2^7 * 2^39 = 2^52
//   Tn = (i * S * den + offset) * Q  <  2^18 * 2^44 = 2^62    (Q = bit_ticks)
// so the cross products E * Td and Tn * Ed stay below 2^102, a slack
// between them below 2^103, and its percentage to 2 decimals, times 10^4,
// below 2^117. A bit's length times Td (a margin's denominator) is below
// 2^101. The ratios of the receiver's time scale have terms below 2^103, so
// 10^6 times a difference of them stays below 2^124. The ppm bounds
// 10^6 +- ppm are below 2^21 and are compared by LessFraction alone. A
// transmitter's mean bit scaled to Ed * Td is below 2^45 * 2^52 = 2^97, and
// a sample span's distance times 10^4 below 2^117.

namespace veltrano {
namespace {

using exact::RoundRatio;
using exact::u128;

static_assert(kMaxTickRate <= uint64_t{1} << 39 && kMaxBitLength <= uint64_t{1} << 44,
              "the bounds above");

constexpr uint64_t kMillion = 1000000;

// a / b < c / d for b, d > 0: by the products where they fit (the terms of
// a link between common clocks do), else by exact::LessFraction.
bool LessFraction(u128 a, u128 b, u128 c, u128 d) {
  if (((a | b | c | d) >> 64) == 0) return a * d < c * b;
  return exact::LessFraction(a, b, c, d);
}

// A signed ratio: (negative ? -1 : 1) * mag / den, den > 0.
struct TSigned {
  bool negative = false;
  u128 mag = 0;
  u128 den = 1;
};

TSigned Difference(u128 a, u128 b, u128 den) {
  return a >= b ? TSigned{false, a - b, den} : TSigned{true, b - a, den};
}

// x to 4 decimals, rounded once, within +-kSampleSpanLimit.
TDecimal SpanFigure(const TSigned& x) {
  const bool beyond = !LessFraction(x.mag, x.den, kSampleSpanLimit, 1);
  const int64_t limit = kSampleSpanLimit * 10000;
  return {beyond ? (x.negative ? -limit : limit) : RoundRatio(x.negative, x.mag * 10000, x.den), 4};
}

TDecimal Plus(TDecimal a, TDecimal b) {
  return {a.scaled + b.scaled, a.decimals};
}

bool Less(const TSigned& x, const TSigned& y) {
  const bool xn = x.negative && x.mag != 0;
  const bool yn = y.negative && y.mag != 0;
  if (xn != yn) return xn;
  return xn ? LessFraction(y.mag, y.den, x.mag, x.den) : LessFraction(x.mag, x.den, y.mag, y.den);
}

void RequireEnd(const TLinkEnd& end) {
  if (auto problem = BitClockProblem(end.clock)) throw TFailure(*problem);
  if (auto problem = ReceiverProblem(end.receiver)) throw TFailure(*problem);
  if (end.ppm > kMaxPpm)
    throw TFailure("The clock tolerance must be at most " + std::to_string(kMaxPpm) + " ppm");
}

}  // namespace

TLinkEnd FormulaEnd(const TGeneratorMode& mode, int32_t fclk, uint64_t units,
                    const TReceiverModel& receiver, uint32_t ppm) {
  const TGeneratorFamily family{.modes = {mode}};
  return FamilyEnd(family, 0, fclk, units, receiver, ppm, {});
}

TLinkEnd FamilyEnd(const TGeneratorFamily& family, size_t mode, int32_t fclk, uint64_t units,
                   const TReceiverModel& receiver, uint32_t ppm, const TFrameFormat& format) {
  TSettingTiming timing = family.search->timing(family, mode, FamilyClock(family, fclk), units,
                                                receiver.samples_per_bit, format);
  return {.clock = timing.clock,
          .fractional = timing.fractional,
          .receiver = receiver,
          .ppm = ppm,
          .bit_lengths = std::move(timing.bit_lengths)};
}

TDirectionCheck CheckDirection(const TLinkEnd& transmitter, const TLinkEnd& receiver,
                               const TFrameFormat& format) {
  RequireEnd(transmitter);
  RequireEnd(receiver);
  const TFrameTiming frame = TransmitterFrame(transmitter.clock, format, transmitter.bit_lengths);
  const TDecisive d = Decisive(receiver.receiver, receiver.fractional);
  const uint64_t unit = uint64_t{d.samples_per_bit} * d.den;  // a receiver bit in decisive units
  const u128 ed = frame.ticks_per_second;
  const u128 td = static_cast<u128>(unit) * receiver.clock.tick_rate;
  const u128 q = receiver.clock.bit_ticks;

  // The worst margin, and the range [lo, hi] of the receiver's time scale
  // (its times relative to the transmitter's: 1 at the nominal clocks) over
  // which every decisive sample stays inside its bit. lo starts at 0 / 1 and
  // hi at "none" (den 0).
  TDirectionCheck check;
  TSigned worst;
  bool have_worst = false;
  u128 lo_num = 0, lo_den = 1, hi_num = 1, hi_den = 0;
  const uint32_t last = SampledBits(format, receiver.receiver) - 1;
  // The spans: the edges in transmitter bits (a bit of 2 * bit_ticks edge
  // ticks), a sample's distance from its bound in the same bit scaled to
  // Ed * Td.
  const uint64_t mean_bit = 2 * transmitter.clock.bit_ticks;
  const u128 mean_bit_scaled = mean_bit * td;
  const auto edge_figure = [mean_bit](uint64_t edge) {
    return TDecimal{RoundRatio(false, static_cast<u128>(edge) * 10000, mean_bit), 4};
  };
  check.samples.resize(frame.edges.size() - 1);
  for (size_t i = 0; i + 1 < frame.edges.size(); ++i) {
    check.samples[i].sent_from = edge_figure(frame.edges[i]);
    check.samples[i].sent_to = edge_figure(frame.edges[i + 1]);
  }
  for (uint32_t i = receiver.receiver.checks_start_bit ? 0 : 1; i <= last; ++i) {
    const u128 start = frame.edges[i] * td;  // E_i, scaled to Ed * Td
    // E_{i+1}; for the last sampled bit the frame's end: a stop bit after it
    // is idle line to the receiver, the next start edge comes at the end.
    const u128 end = (i < last ? frame.edges[i + 1] : frame.edges.back()) * td;
    const u128 length = (frame.edges[i + 1] - frame.edges[i]) * td;
    const u128 early = (static_cast<u128>(i) * unit + d.early) * q * ed;
    const u128 late = (static_cast<u128>(i) * unit + d.late) * q * ed;
    const TSigned sides[2] = {Difference(early, start, length), Difference(end, late, length)};
    TSampleSpan& span = check.samples[i];
    span.from = Plus(span.sent_from, SpanFigure(Difference(early, start, mean_bit_scaled)));
    const TDecimal bound = i < last ? span.sent_to : check.samples.back().sent_to;
    TDecimal inside = SpanFigure(Difference(end, late, mean_bit_scaled));
    inside.scaled = -inside.scaled;
    span.to = Plus(bound, inside);
    for (int side = 0; side < 2; ++side) {
      if (!have_worst || Less(sides[side], worst)) {
        worst = sides[side];
        have_worst = true;
        check.worst_bit = i;
        check.late = side == 1;
      }
    }
    // early * s >= start  <=>  s >= start / early;  late * s <= end  <=>  s <= end / late.
    if (start != 0 && LessFraction(lo_num, lo_den, start, early)) {
      lo_num = start;
      lo_den = early;
    }
    if (late != 0 && (hi_den == 0 || LessFraction(end, late, hi_num, hi_den))) {
      hi_num = end;
      hi_den = late;
    }
  }

  const bool capped = worst.negative && !LessFraction(worst.mag, worst.den, 10000, 1);
  check.margin = {capped ? kMarginFloor : RoundRatio(worst.negative, worst.mag * 10000, worst.den),
                  2};
  if (worst.negative && worst.mag != 0) {
    check.verdict = TVerdict::kFails;
    return check;
  }
  // The scales the clocks allow: (10^6 - pt) / (10^6 + pr) to
  // (10^6 + pt) / (10^6 - pr).
  const u128 pt = transmitter.ppm;
  const u128 pr = receiver.ppm;
  const bool low_ok = !LessFraction(kMillion - pt, kMillion + pr, lo_num, lo_den);
  const bool high_ok = hi_den == 0 || !LessFraction(hi_num, hi_den, kMillion + pt, kMillion - pr);
  check.verdict = low_ok && high_ok ? TVerdict::kWorks : TVerdict::kMarginal;
  // Each clock off by X ppm at most: (1 + x) / (1 - x) <= hi and
  // (1 - x) / (1 + x) >= lo, so x <= (hi - 1) / (hi + 1) and
  // x <= (1 - lo) / (1 + lo).
  u128 limit = kMillion;
  if (hi_den != 0) limit = std::min(limit, (hi_num - hi_den) * kMillion / (hi_num + hi_den));
  limit = std::min(limit, (lo_den - lo_num) * kMillion / (lo_den + lo_num));
  check.drift_limit_ppm = static_cast<uint32_t>(limit);
  return check;
}

namespace {

// The link of two directions' checks: the worse verdict, the smaller margin
// and drift limit (nullopt where a direction fails).
TLinkCheck CombinedCheck(TDirectionCheck a_to_b, TDirectionCheck b_to_a) {
  TLinkCheck link;
  link.a_to_b = std::move(a_to_b);
  link.b_to_a = std::move(b_to_a);
  link.verdict = std::max(link.a_to_b.verdict, link.b_to_a.verdict);
  const TDecimal& ab = link.a_to_b.margin;
  const TDecimal& ba = link.b_to_a.margin;
  link.margin = ab.scaled <= ba.scaled ? ab : ba;
  if (link.a_to_b.drift_limit_ppm && link.b_to_a.drift_limit_ppm)
    link.drift_limit_ppm = std::min(*link.a_to_b.drift_limit_ppm, *link.b_to_a.drift_limit_ppm);
  return link;
}

}  // namespace

TLinkCheck CheckLink(const TLinkEnd& a, const TLinkEnd& b, const TFrameFormat& format) {
  return CombinedCheck(CheckDirection(a, b, format), CheckDirection(b, a, format));
}

}  // namespace veltrano
