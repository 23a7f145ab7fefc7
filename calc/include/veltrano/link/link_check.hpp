// Whether a serial link between two ends works: each end's transmitter sends
// frames at the real bit time of its clock and setting, each end's receiver
// samples them with its own bit time (frame_timing.hpp). A direction works
// when every decisive sample of every sampled bit, for the earliest and the
// latest found start edge, lies inside the right bit as sent; the link works
// when both directions do. Every figure is exact and rounded once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "veltrano/formula/baud_setting.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/sampling/frame_timing.hpp"

namespace veltrano {

// The largest clock tolerance an end may give, in parts per million.
inline constexpr uint32_t kMaxPpm = 200000;

// One end of a link.
struct TLinkEnd {
  // Its bit time (frame_timing.hpp): the mean bit where its generator
  // lengthens single bits.
  TBitClock clock;
  // Its receiver's sample clock is no whole number of clock cycles (a
  // fractional divider): the model's derating for fractional dividers
  // applies.
  bool fractional = false;
  // How it receives.
  TReceiverModel receiver;
  // How far its clock may be off its nominal frequency, 0..kMaxPpm.
  uint32_t ppm = 0;
  // How it transmits where its generator lengthens single bits: the
  // pattern of TransmitterFrame, in ticks of the clock; empty: every bit the
  // mean bit.
  std::vector<uint64_t> bit_lengths = {};
};

// The end of the setting u of a formula mode at fclk: BitClockOf's clock,
// fractional where the receiver's sample clock is no whole number of clock
// cycles. Throws as BitClockOf.
//   AVR U2X=1, 16 MHz, UBRR 16 (u 17) -> clock {16000000, 136}, whole
TLinkEnd FormulaEnd(const TGeneratorMode& mode, int32_t fclk, uint64_t units,
                    const TReceiverModel& receiver, uint32_t ppm = 0);

// The end of the setting u of mode m of a family at fclk (the family's own
// clock where it has one): a formula family's FormulaEnd; for a family with
// its own search, the exact rate of the setting as a bit clock, and its bit
// pattern for the frame format where the family gives one (the pattern's
// length for a half stop bit is half the family's length of that bit).
// Throws TFailure where the rate's terms lie beyond a bit clock's limits.
TLinkEnd FamilyEnd(const TGeneratorFamily& family, size_t mode, int32_t fclk, uint64_t units,
                   const TReceiverModel& receiver, uint32_t ppm, const TFrameFormat& format);

// kWorks: at every clock within both ends' tolerances; kMarginal: at the
// nominal clocks but not at every clock within the tolerances; kFails: not
// even at the nominal clocks.
enum class TVerdict : uint8_t { kWorks, kMarginal, kFails };

// A margin below this, in hundredths of a percent of a bit, is shown as it:
// the sample lies ten thousand bits or more outside its bit.
inline constexpr int64_t kMarginFloor = -100000000;

// Where in one frame a receiver takes a bit's value, for a drawing of the
// frame: every figure in bit times of the transmitter (its mean bit where its
// generator lengthens single bits) from the start edge, 4 decimals. The bit
// as sent lasts from sent_from to sent_to (bit n of a frame of whole bits
// [n, n + 1), the half stop bit of 1.5 stop bits half of that). from is the
// receiver's decisive early sample at the earliest found start edge, to its
// decisive late sample at the latest (both the middle sample of a majority
// of three); nullopt for a bit the receiver does not take (the start bit
// where it is not checked, a stop bit after the first where only that is
// checked, a half stop bit). Each is its bound plus its distance inside,
// that distance rounded once, half away from zero, and kept within
// kSampleSpanLimit bits: from = sent_from + d, to = bound - d, the bound
// sent_to, or for the last sampled bit the frame's end. Where every bit is
// a whole transmitter bit (no pattern), the bounds are exact, and the
// margin of the worst sample is 100 times its distance d.
struct TSampleSpan {
  TDecimal sent_from;
  TDecimal sent_to;
  std::optional<TDecimal> from;
  std::optional<TDecimal> to;
};

// The largest distance of a sample from its bound that a TSampleSpan shows,
// in bits: kMarginFloor's.
inline constexpr int64_t kSampleSpanLimit = 10000;

struct TDirectionCheck {
  // The worst decisive sample's distance inside its bit at the nominal
  // clocks, in percent of that bit as sent, 2 decimals; negative where it
  // lies outside (not below kMarginFloor); a sample outside by less than
  // 0.005 % of a bit shows 0.00, and the verdict tells. The last sampled
  // bit's late sample counts to the end of the frame (frame_timing.hpp).
  // It is at most 50 %.
  TDecimal margin;
  // The bit of that sample (index into FrameBits) and its side: true where
  // it is the late sample, near the bit's end (the incoming bits are too
  // short), false for the early one (too long).
  size_t worst_bit = 0;
  bool late = false;
  TVerdict verdict = TVerdict::kFails;
  // The largest X for which every frame is read right while each clock is
  // off its nominal frequency by at most X ppm, rounded down (a limit); nullopt
  // where the direction fails at the nominal clocks.
  std::optional<uint32_t> drift_limit_ppm;
  // One span per bit of FrameBits, in its order.
  std::vector<TSampleSpan> samples;
};

// The frames that `transmitter` sends, as `receiver` reads them. Throws
// TFailure for an end outside the limits above (its clock by
// BitClockProblem, its receiver by ReceiverProblem, its pattern by
// TransmitterFrame).
//   16 MHz AVR, U2X=1, UBRR 16 (u 17, 117647 Bd) -> an AVR at U2X=1 at
//   exactly 115200 Bd, 8N1: margin 17.05, late side of the stop bit, works
TDirectionCheck CheckDirection(const TLinkEnd& transmitter, const TLinkEnd& receiver,
                               const TFrameFormat& format);

// Both directions of a link and the whole: the worse verdict, the smaller
// margin and drift limit (nullopt where a direction fails).
struct TLinkCheck {
  TDirectionCheck a_to_b;
  TDirectionCheck b_to_a;
  TVerdict verdict = TVerdict::kFails;
  TDecimal margin;
  std::optional<uint32_t> drift_limit_ppm;
};
TLinkCheck CheckLink(const TLinkEnd& a, const TLinkEnd& b, const TFrameFormat& format);

}  // namespace veltrano
