// The link check: the reported AVR cases, the window's limits met exactly,
// clock tolerances at the drift limit, a transmitter that lengthens one bit,
// a receiver derated for its fractional divider, the ends it refuses, and
// the sample spans that draw a frame.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/numbers/failure.hpp"
#include "veltrano/link/link_check.hpp"
#include "veltrano/test/family.hpp"

namespace veltrano {
namespace {

const TReceiverModel& Model(std::string_view name) {
  const TReceiverModel* model = FindReceiverModel(name);
  if (model == nullptr) throw std::runtime_error("no receiver " + std::string(name));
  return *model;
}

const TGeneratorMode& AvrU2x1() {
  return FindGeneratorFamily("avr")->modes[1];
}

// A plain divider: S = 16, no pre-divider, no fraction.
constexpr TGeneratorMode kPlain{.label = "plain", .oversampling = 16, .max_units = 1000};

const TFrameFormat k8N1{8, TParity::kNone, TStopBits::kOne};

// 16 MHz, U2X=1, UBRR 16: 117647.06 Bd, +2.12 % from 115200. Two of them
// agree with each other: at equal rates every bit keeps 3 of its 8 sample
// clocks on each side (samples 4..6), 37.5 %.
TEST(LinkCheck, TwoAvrsOffTheSameWayWork) {
  const TLinkEnd avr = FormulaEnd(AvrU2x1(), 16000000, 17, Model("avr-u2x1"));
  const TLinkCheck link = CheckLink(avr, avr, k8N1);
  EXPECT_EQ(link.verdict, TVerdict::kWorks);
  EXPECT_EQ(DecimalText(link.margin), "37.50");
  EXPECT_EQ(DecimalText(link.a_to_b.margin), "37.50");
  // Each clock may be off by (r - 1) / (r + 1) with r = 80 / 77, the
  // window's fast limit for 8N1: 3 / 157.
  EXPECT_EQ(link.drift_limit_ppm, std::optional<uint32_t>(19108));
}

// The same AVR against one at exactly 115200 Bd (18.432 MHz, U2X=1, UBRR
// 19): incoming/own rates 1.0212 and 0.9792, inside the datasheet's U2X=1
// window for D = 8 (96.00 % .. 103.90 %). It works, though 2.12 % is above
// the datasheet's recommended receiver error of 1.5 % for D = 8.
TEST(LinkCheck, AvrTwoPercentFastAgainstAnExactEnd) {
  const TLinkEnd fast = FormulaEnd(AvrU2x1(), 16000000, 17, Model("avr-u2x1"));
  const TLinkEnd exact = FormulaEnd(AvrU2x1(), 18432000, 20, Model("avr-u2x1"));
  const TLinkCheck link = CheckLink(fast, exact, k8N1);
  EXPECT_EQ(link.verdict, TVerdict::kWorks);
  // Fast to exact: the stop bit ends at 10 * Tb = 9.792 Tr, its last voting
  // sample comes at 77 / 8 = 9.625 Tr: 0.1705 of a bit before the end.
  EXPECT_EQ(DecimalText(link.a_to_b.margin), "17.05");
  EXPECT_EQ(link.a_to_b.worst_bit, 9u);
  EXPECT_TRUE(link.a_to_b.late);
  EXPECT_EQ(link.a_to_b.drift_limit_ppm, std::optional<uint32_t>(8600));
  // Exact to fast: the stop bit starts at 9 * 1.0212 = 9.191 Tr, its first
  // sample at 75 / 8 = 9.375 Tr.
  EXPECT_EQ(DecimalText(link.b_to_a.margin), "18.00");
  EXPECT_EQ(link.b_to_a.worst_bit, 9u);
  EXPECT_FALSE(link.b_to_a.late);
  EXPECT_EQ(link.b_to_a.drift_limit_ppm, std::optional<uint32_t>(9900));
  EXPECT_EQ(DecimalText(link.margin), "17.05");
  EXPECT_EQ(link.drift_limit_ppm, std::optional<uint32_t>(8600));
  // With clocks of 1 % (a resonator) at both ends it is only marginal.
  TLinkEnd fast_resonator = fast;
  TLinkEnd exact_resonator = exact;
  fast_resonator.ppm = exact_resonator.ppm = 10000;
  EXPECT_EQ(CheckLink(fast_resonator, exact_resonator, k8N1).verdict, TVerdict::kMarginal);
  fast_resonator.ppm = exact_resonator.ppm = 8600;
  EXPECT_EQ(CheckLink(fast_resonator, exact_resonator, k8N1).verdict, TVerdict::kWorks);
}

// The window's limits for 8N1 at U2X=0, Rfast = 160/153 and Rslow =
// 144/151, met exactly by the clocks' ratio: the decisive sample falls on the
// edge and the direction still works; one hertz further it fails.
TEST(LinkCheck, WindowLimitsAreExact) {
  const TReceiverModel& avr = Model("avr-u2x0");
  struct TCase {
    int32_t transmitter_fclk;
    int32_t receiver_fclk;
    TVerdict verdict;
    size_t worst_bit;
    bool late;
  };
  const TCase cases[] = {
      {16000000, 15300000, TVerdict::kWorks, 9, true},
      {16000001, 15300000, TVerdict::kFails, 9, true},
      {14400000, 15100000, TVerdict::kWorks, 9, false},
      {14399999, 15100000, TVerdict::kFails, 9, false},
  };
  for (const TCase& c : cases) {
    const TDirectionCheck d = CheckDirection(FormulaEnd(kPlain, c.transmitter_fclk, 1, avr),
                                             FormulaEnd(kPlain, c.receiver_fclk, 1, avr), k8N1);
    EXPECT_EQ(d.verdict, c.verdict) << c.transmitter_fclk;
    EXPECT_EQ(d.worst_bit, c.worst_bit) << c.transmitter_fclk;
    EXPECT_EQ(d.late, c.late) << c.transmitter_fclk;
    EXPECT_EQ(DecimalText(d.margin), "0.00") << c.transmitter_fclk;
    EXPECT_EQ(d.drift_limit_ppm.has_value(), c.verdict == TVerdict::kWorks);
  }
}

// With 2 stop bits the fast limit is the last data bit's, 144/137 for
// avr-u2x0 8N2: at that ratio data bit 8's last sample falls on its end
// and the direction works, one hertz further it fails there. The first
// stop bit's late sample counts to the frame's end: at equal rates it lies
// at 9 + 9/16 bits, 1 + 7/16 before the end at 11 (143.75 %), so the
// worst sample is another, 43.75 %. msp430-ucos16 checks the second stop
// bit too: 176/169, met by the second stop bit (index 10).
TEST(LinkCheck, StopBitsAfterTheFirst) {
  const TFrameFormat k8N2{8, TParity::kNone, TStopBits::kTwo};
  struct TCase {
    const char* model;
    int32_t transmitter_fclk;
    int32_t receiver_fclk;
    TVerdict verdict;
    size_t worst_bit;
    bool late;
  };
  const TCase cases[] = {
      {"avr-u2x0", 14400000, 13700000, TVerdict::kWorks, 8, true},
      {"avr-u2x0", 14400001, 13700000, TVerdict::kFails, 8, true},
      {"avr-u2x0", 14400000, 15100000, TVerdict::kWorks, 9, false},
      {"avr-u2x0", 14399999, 15100000, TVerdict::kFails, 9, false},
      {"msp430-ucos16", 17600000, 16900000, TVerdict::kWorks, 10, true},
      {"msp430-ucos16", 17600001, 16900000, TVerdict::kFails, 10, true},
  };
  for (const TCase& c : cases) {
    const TReceiverModel& model = Model(c.model);
    const TDirectionCheck d = CheckDirection(FormulaEnd(kPlain, c.transmitter_fclk, 1, model),
                                             FormulaEnd(kPlain, c.receiver_fclk, 1, model), k8N2);
    EXPECT_EQ(d.verdict, c.verdict) << c.model << " " << c.transmitter_fclk;
    EXPECT_EQ(d.worst_bit, c.worst_bit) << c.model << " " << c.transmitter_fclk;
    EXPECT_EQ(d.late, c.late) << c.model << " " << c.transmitter_fclk;
    EXPECT_EQ(DecimalText(d.margin), "0.00") << c.model << " " << c.transmitter_fclk;
  }
  const TLinkEnd avr = FormulaEnd(kPlain, 16000000, 1, Model("avr-u2x0"));
  const TLinkCheck equal = CheckLink(avr, avr, k8N2);
  EXPECT_EQ(equal.verdict, TVerdict::kWorks);
  EXPECT_EQ(DecimalText(equal.margin), "43.75");
  // The fast side would let each clock be off by (r - 1) / (r + 1) =
  // 7/281 (r = 144/137, 24911 ppm); the slow side, (1 - r) / (1 + r) =
  // 7/295 with r = 144/151, now binds: 23728 ppm (8N1: the fast side's
  // 7/313, 22364).
  EXPECT_EQ(equal.drift_limit_ppm, std::optional<uint32_t>(23728));
}

// At equal rates the fast limit 160/153 binds: each clock may be off by
// 7/313 = 22364.2 ppm. The tolerances given at the ends decide the verdict.
TEST(LinkCheck, ClockToleranceAtTheDriftLimit) {
  const TReceiverModel& avr = Model("avr-u2x0");
  const auto check = [&](uint32_t ppm_a, uint32_t ppm_b) {
    return CheckLink(FormulaEnd(kPlain, 16000000, 1, avr, ppm_a),
                     FormulaEnd(kPlain, 16000000, 1, avr, ppm_b), k8N1);
  };
  EXPECT_EQ(check(0, 0).drift_limit_ppm, std::optional<uint32_t>(22364));
  EXPECT_EQ(check(22364, 22364).verdict, TVerdict::kWorks);
  EXPECT_EQ(check(22365, 22364).verdict, TVerdict::kMarginal);
  // One end exact: the other may be off by 4.3 % but not 4.4 %; as a
  // receiver, a clock 4.4 % slow stretches its times by 1 / 0.956 = 1.046,
  // beyond 160 / 153 = 1.0458.
  EXPECT_EQ(check(43000, 0).verdict, TVerdict::kWorks);
  EXPECT_EQ(check(44000, 0).verdict, TVerdict::kMarginal);
  EXPECT_EQ(check(kMaxPpm, kMaxPpm).verdict, TVerdict::kMarginal);
  // Tolerance widens the range but not the nominal figures.
  EXPECT_EQ(DecimalText(check(22365, 22364).margin), "43.75");
  EXPECT_EQ(check(22365, 22364).drift_limit_ppm, std::optional<uint32_t>(22364));
}

// A transmitter whose generator lengthens the third bit (index 2) by 3 and
// by 8 sample clocks: every later edge moves, and the first sample of the
// fourth bit comes 4 sample clocks after it starts, then 1 before.
TEST(LinkCheck, PatternOfBitLengths) {
  const TReceiverModel& avr = Model("avr-u2x0");
  const TLinkEnd receiver = FormulaEnd(kPlain, 16, 1, avr);  // a bit of 1 s, 16 sample clocks
  TLinkEnd transmitter = FormulaEnd(kPlain, 16, 1, avr);
  EXPECT_EQ(DecimalText(CheckDirection(transmitter, receiver, k8N1).margin), "43.75");
  transmitter.bit_lengths.assign(10, 16);
  transmitter.bit_lengths[2] = 19;
  TDirectionCheck d = CheckDirection(transmitter, receiver, k8N1);
  EXPECT_EQ(DecimalText(d.margin), "25.00");
  EXPECT_EQ(d.worst_bit, 3u);
  EXPECT_FALSE(d.late);
  EXPECT_EQ(d.verdict, TVerdict::kWorks);
  transmitter.bit_lengths[2] = 24;
  d = CheckDirection(transmitter, receiver, k8N1);
  EXPECT_EQ(DecimalText(d.margin), "-6.25");
  EXPECT_EQ(d.worst_bit, 3u);
  EXPECT_EQ(d.verdict, TVerdict::kFails);
  EXPECT_EQ(d.drift_limit_ppm, std::nullopt);
}

// STM32 at 8000 Bd from USARTDIV 8.6875 (BRR 0x8B, fraction 11) and from
// 9.0 (BRR 0x90): the fractional receiver's slack is derated by 16/18, the
// late side from 6 to 16/3 sample clocks, 33.33 % of a bit. A divider is
// fractional where the receiver's sample clock is no whole number of clock
// cycles, whatever the generator's own oversampling.
TEST(LinkCheck, FractionalReceiverIsDerated) {
  const TGeneratorMode& over16 = FindGeneratorFamily("stm32")->modes[0];
  const TLinkEnd whole = FormulaEnd(over16, 1152000, 144, Model("stm32-over16"));
  const TLinkEnd fractional = FormulaEnd(over16, 1112000, 139, Model("stm32-over16"));
  const TLinkCheck link = CheckLink(whole, fractional, k8N1);
  EXPECT_EQ(DecimalText(link.a_to_b.margin), "33.33");  // fractional receives
  EXPECT_TRUE(link.a_to_b.late);
  EXPECT_EQ(DecimalText(link.b_to_a.margin), "37.50");  // whole receives
  EXPECT_EQ(link.verdict, TVerdict::kWorks);
  // The STM8 UART divides by UART_DIV whole and samples 16 times a bit:
  // UART_DIV 139 (0x8B, UART_DIV[3:0] = 11) is the fractional receiver,
  // 144 (0x90) the whole one, the same bits and the same margins.
  const TGeneratorFamily& stm8 = *FindGeneratorFamily("stm8");
  const TReceiverModel& stm8_receiver = *FamilyReceiver(stm8, 0);
  EXPECT_EQ(&stm8_receiver, FindReceiverModel("stm32-over16"));
  const TLinkEnd stm8_whole = FormulaEnd(stm8.modes[0], 1152000, 144, stm8_receiver);
  const TLinkEnd stm8_fractional = FormulaEnd(stm8.modes[0], 1112000, 139, stm8_receiver);
  const TLinkCheck stm8_link = CheckLink(stm8_whole, stm8_fractional, k8N1);
  EXPECT_EQ(DecimalText(stm8_link.a_to_b.margin), "33.33");
  EXPECT_EQ(DecimalText(stm8_link.b_to_a.margin), "37.50");
}

TEST(LinkCheck, RefusesEndsOutsideTheLimits) {
  const TReceiverModel& avr = Model("avr-u2x0");
  const TLinkEnd good = FormulaEnd(kPlain, 16000000, 1, avr);
  const auto refused = [&](auto change) {
    TLinkEnd bad = good;
    change(bad);
    EXPECT_THROW(CheckLink(good, bad, k8N1), TFailure);
    EXPECT_THROW(CheckLink(bad, good, k8N1), TFailure);
  };
  refused([](TLinkEnd& e) { e.clock.tick_rate = 0; });
  refused([](TLinkEnd& e) { e.clock.tick_rate = kMaxTickRate + 1; });
  refused([](TLinkEnd& e) { e.clock.bit_ticks = 0; });
  refused([](TLinkEnd& e) { e.clock.bit_ticks = kMaxBitLength + 1; });
  refused([](TLinkEnd& e) { e.ppm = kMaxPpm + 1; });
  refused([](TLinkEnd& e) { e.receiver.positions = {}; });
  refused([](TLinkEnd& e) { e.bit_lengths = {16, 16}; });
  // A formula end outside its mode's limits is refused where it is made.
  EXPECT_THROW(FormulaEnd(kPlain, 0, 1, avr), TFailure);
  EXPECT_THROW(FormulaEnd(kPlain, 16000000, 0, avr), TFailure);
  EXPECT_THROW(FormulaEnd({.oversampling = 0, .max_units = 1000}, 16000000, 1, avr), TFailure);
  EXPECT_THROW(FormulaEnd(kPlain, 16000000, kMaxBitLength / 16 + 1, avr), TFailure);
}

// The widest gap the limits allow: a bit of one cycle of 2^31 - 1 Hz sent to
// a receiver whose bit lasts 2^44 seconds. The fast end's samples lie 2^44
// bits or more outside theirs: the margin is shown at its floor. The slow
// end's frame is read within its start bit: the stop bit's sample is 9 of
// its bits early.
TEST(LinkCheck, ExtremeMismatchShowsTheFloor) {
  const TGeneratorMode one{.label = "one", .oversampling = 1, .max_units = kMaxUnits};
  const TGeneratorMode slow{.label = "slow", .oversampling = 1 << 17, .max_units = kMaxUnits};
  const TLinkEnd fast_end = FormulaEnd(one, std::numeric_limits<int32_t>::max(), 1, Model("avr-u2x0"));
  const TLinkEnd slow_end = FormulaEnd(slow, 1, kMaxBitLength >> 17, Model("avr-u2x0"));
  const TLinkCheck link = CheckLink(fast_end, slow_end, k8N1);
  EXPECT_EQ(link.verdict, TVerdict::kFails);
  EXPECT_EQ(link.a_to_b.margin.scaled, kMarginFloor);
  EXPECT_EQ(DecimalText(link.b_to_a.margin), "-900.00");
  EXPECT_EQ(link.drift_limit_ppm, std::nullopt);
}

// A family's end: a formula family's is FormulaEnd's; a family with its own
// search gives its setting's exact rate as the bit clock, in lowest terms.
TEST(LinkCheck, FamilyEndsOfFormulaAndSearchFamilies) {
  const TReceiverModel& avr = Model("avr-u2x1");
  const TFrameFormat f = k8N1;
  const TLinkEnd formula = FamilyEnd(*FindGeneratorFamily("avr"), 1, 16000000, 17, avr, 50, f);
  EXPECT_EQ(formula.clock, (TBitClock{16000000, 136}));
  EXPECT_EQ(formula.ppm, 50u);
  EXPECT_FALSE(FamilyEnd(*FindGeneratorFamily("stm32"), 0, 72000000, 624, avr, 0, f).fractional);
  EXPECT_TRUE(FamilyEnd(*FindGeneratorFamily("stm32"), 0, 72000000, 625, avr, 0, f).fractional);
  // LPC at 12 MHz, the user manual's flowchart setting for 115200: DL 4,
  // DIVADDVAL 5, MULVAL 8, 12 MHz * 8 / (16 * 4 * 13) = 1500000 / 13 Bd, a
  // bit of 13 ticks of 1 / 1.5 MHz.
  const TGeneratorFamily& lpc = *FindGeneratorFamily("lpc");
  const uint64_t u = test::CleanWrite(test::DriverNamed(lpc, "flowchart").units(0, 12000000, 115200)).value();
  EXPECT_EQ(lpc.RegisterText(0, u), "DLM 0 DLL 4 DIVADDVAL 5 MULVAL 8");
  const TLinkEnd fractional = FamilyEnd(lpc, 0, 12000000, u, avr, 0, f);
  EXPECT_EQ(fractional.clock, (TBitClock{1500000, 13}));
  EXPECT_TRUE(fractional.bit_lengths.empty());
  // 115384.6 Bd against an AVR at exactly 115200 works.
  const TLinkEnd exact = FormulaEnd(AvrU2x1(), 18432000, 20, avr);
  EXPECT_EQ(CheckLink(fractional, exact, f).verdict, TVerdict::kWorks);
  // A rate whose terms stay beyond a bit clock's is refused, not wrapped:
  // SAM D arithmetic at 2^31 - 1 Hz, BAUD 1: (2^31 - 1) * 65535 / 2^20.
  const TGeneratorFamily& samd = *FindGeneratorFamily("samd-arith");
  EXPECT_THROW(FamilyEnd(samd, 0, std::numeric_limits<int32_t>::max(), 1, avr, 0, f), TFailure);
  EXPECT_THROW(FamilyEnd(lpc, 0, 0, u, avr, 0, f), TFailure);
}

// The spans of a direction draw its frame: one per bit, the bits as sent at
// whole bits from the start edge, a span for each bit the receiver takes and
// none for the others, and the smallest distance of a span from its bound,
// the early one from the bit's start, the late one to the bit's end (the
// frame's end for the last sampled bit), is the margin, the worst bit's own.
TEST(LinkCheck, SampleSpansGiveTheMargin) {
  TReceiverModel no_start_check = kMiddle16Receiver;
  no_start_check.checks_start_bit = false;
  const TFrameFormat k8N15{8, TParity::kNone, TStopBits::kOneAndHalf};
  const TFrameFormat k8N2{8, TParity::kNone, TStopBits::kTwo};
  const TFrameFormat k9E1{9, TParity::kEven, TStopBits::kOne};
  struct TCase {
    const TReceiverModel& model;
    int32_t transmitter_fclk;
    int32_t receiver_fclk;
    TFrameFormat format;
    TVerdict verdict;
    size_t first_sampled;
    size_t last_sampled;
    bool late;  // the worst sample's side: a faster transmitter's bits end early
  };
  const TCase cases[] = {
      {Model("avr-u2x0"), 16000000, 16000000, k8N1, TVerdict::kWorks, 0, 9, false},
      {Model("avr-u2x0"), 17000000, 15300000, k8N1, TVerdict::kFails, 0, 9, true},
      {Model("avr-u2x0"), 13000000, 15100000, k8N1, TVerdict::kFails, 0, 9, false},
      {Model("avr-u2x0"), 16500000, 15700000, k8N15, TVerdict::kWorks, 0, 9, true},
      {Model("avr-u2x0"), 16600000, 15000000, k8N15, TVerdict::kFails, 0, 9, true},
      {Model("avr-u2x0"), 16000000, 15300000, k8N2, TVerdict::kWorks, 0, 9, true},
      {Model("msp430-ucos16"), 17600000, 16900000, k8N2, TVerdict::kWorks, 0, 10, true},
      {Model("msp430-ucos16"), 18000000, 16900000, k8N2, TVerdict::kFails, 0, 10, true},
      {Model("avr-u2x0"), 15000000, 16000000, k9E1, TVerdict::kFails, 0, 11, false},
      {Model("stm32-over16"), 16000000, 16100000, k9E1, TVerdict::kWorks, 0, 11, false},
      {no_start_check, 16000000, 16500000, k8N1, TVerdict::kWorks, 1, 9, false},
  };
  for (const TCase& c : cases) {
    const std::string label = std::string(c.model.name) + " " + std::to_string(c.transmitter_fclk) +
                              " " + FrameFormatText(c.format);
    const TDirectionCheck d = CheckDirection(FormulaEnd(kPlain, c.transmitter_fclk, 1, c.model),
                                             FormulaEnd(kPlain, c.receiver_fclk, 1, c.model),
                                             c.format);
    EXPECT_EQ(d.verdict, c.verdict) << label;
    EXPECT_EQ(d.late, c.late) << label;
    const std::vector<TFrameBit> bits = FrameBits(c.format);
    ASSERT_EQ(d.samples.size(), bits.size()) << label;
    int64_t edge = 0;  // in 1/10^4 bit
    int64_t least = INT64_MAX;
    for (size_t i = 0; i < bits.size(); ++i) {
      const TSampleSpan& span = d.samples[i];
      EXPECT_EQ(span.sent_from, (TDecimal{edge, 4})) << label << " bit " << i;
      edge += 5000 * bits[i].halves;
      EXPECT_EQ(span.sent_to, (TDecimal{edge, 4})) << label << " bit " << i;
      const bool taken = i >= c.first_sampled && i <= c.last_sampled;
      ASSERT_EQ(span.from.has_value(), taken) << label << " bit " << i;
      ASSERT_EQ(span.to.has_value(), taken) << label << " bit " << i;
      if (!taken) continue;
      EXPECT_EQ(span.from->decimals, 4);
      EXPECT_LE(span.from->scaled, span.to->scaled) << label << " bit " << i;
      const int64_t bound = i == c.last_sampled ? d.samples.back().sent_to.scaled : span.sent_to.scaled;
      const int64_t early = span.from->scaled - span.sent_from.scaled;
      const int64_t late = bound - span.to->scaled;
      least = std::min({least, early, late});
      if (i == d.worst_bit) {
        EXPECT_EQ(d.late ? late : early, d.margin.scaled) << label;
      }
    }
    EXPECT_EQ(least, d.margin.scaled) << label;
  }
  // Beyond kSampleSpanLimit bits a span shows the limit, as the margin its floor.
  const TGeneratorMode one{.label = "one", .oversampling = 1, .max_units = kMaxUnits};
  const TGeneratorMode slow{.label = "slow", .oversampling = 1 << 17, .max_units = kMaxUnits};
  const TDirectionCheck floor =
      CheckDirection(FormulaEnd(one, std::numeric_limits<int32_t>::max(), 1, Model("avr-u2x0")),
                     FormulaEnd(slow, 1, kMaxBitLength >> 17, Model("avr-u2x0")), k8N1);
  ASSERT_EQ(floor.margin.scaled, kMarginFloor);
  EXPECT_EQ(floor.samples[floor.worst_bit].to->scaled,
            floor.samples[floor.worst_bit].sent_to.scaled + kSampleSpanLimit * 10000);
}

}  // namespace
}  // namespace veltrano
