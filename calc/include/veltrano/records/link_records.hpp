// The figures of veltrano-table's link view, computed before it is written:
// for each nominal rate, each end's setting and both directions' checks
// (link_check.hpp), numbers only (an exact ratio aside, which is written as
// its two whole terms).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltrano/formula/baud_setting.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/link/link_check.hpp"
#include "veltrano/sampling/frame_timing.hpp"

namespace veltrano {

// One end of a link as the user describes it.
struct TLinkEndSpec {
  TGeneratorFamily family;
  // The mode's index; nullopt: for each rate the best setting over the
  // modes (on a tie the first mode).
  std::optional<size_t> mode;
  // The clock in Hz (the family's own where it has one).
  int32_t fclk = 0;
  // Where each rate's setting comes from. `driver`: what that driver of the
  // family (an index into family.drivers) writes, in the first mode in the
  // family's order (or the mode given) in which it writes for the rate.
  // `units`: given settings in the mode (register values as built), one per
  // rate in the rates' order; they need a mode. Neither:
  // for each rate the best setting. At most one of the two.
  std::optional<size_t> driver;
  std::vector<uint64_t> units;
  // The receiver model; nullopt: the family's for the mode.
  std::optional<TReceiverModel> receiver;
  uint32_t ppm = 0;  // 0..kMaxPpm
};

// Why the end cannot take part in a link, as a message for the user naming
// the entry (in lower case, to follow the end's name); nullopt where it can:
// a given setting without a mode or outside the mode's range, a driver the
// family lacks, a driver and given settings together, a mode without a
// receiver model, a tolerance above kMaxPpm, a clock below 1 Hz.
std::optional<std::string> LinkEndProblem(const TLinkEndSpec& end);

// Where the end's settings come from, as the link view names it: the
// driver's name, "register" for given settings, "measured" for a measured
// rate (MeasuredFamily), "best" otherwise.
std::string_view SettingSource(const TLinkEndSpec& end);

// An end's setting for a rate: its mode, the setting's figures against the
// rate, the receiver model it samples with, and, where a driver wrote a
// value that does not fit (TDriverWrite), the word it wrote (the setting is
// then what the chip reads from it).
struct TLinkEndRecord {
  size_t mode = 0;
  TSetting setting;
  const TReceiverModel* receiver = nullptr;
  std::optional<uint64_t> fault_word;
  // Where the end's driver moves the UART off the end's clock
  // (TDriverWrite::clock): the clock the setting runs from; 0 otherwise.
  int32_t clock = 0;
  // The end's driver writes no setting for the rate in any mode it may take
  // (it returns an error): the fields above say nothing.
  bool refused = false;
};

// A direction's figures beside its check: the transmitter's rate over the
// receiver's, exactly (in lowest terms, as decimal texts of the whole terms)
// and in percent (2 decimals, rounded once), and the receiver's window for
// the frame.
struct TLinkDirection {
  std::string ratio;
  TDecimal ratio_percent;
  TWindow window;
};

struct TLinkRecord {
  int32_t baud = 0;
  TLinkEndRecord a;
  TLinkEndRecord b;
  // Where an end refuses the rate (Refused), the directions and the check
  // say nothing: the link does not run at the rate.
  TLinkDirection a_to_b;
  TLinkDirection b_to_a;
  // Both directions' checks and the link's (CheckLink).
  TLinkCheck check;
  bool Refused() const { return a.refused || b.refused; }
};

// One record per rate, in the rates' order; a rate for which an end's
// driver writes no setting is a record that the end refuses. Throws
// TFailure for an end that LinkEndProblem refuses, whose given settings are
// not one per rate, or whose rate lies beyond the link check's limits.
//   avr U2X=1 at 16 MHz <-> avr U2X=1 at 16 MHz, 8N1, 115200: both ends
//   UBRR 16 (117647.06, +2.12 %), ratio 1/1, window 96.00..103.90 (D = 8...),
//   margin 37.50, works
std::vector<TLinkRecord> LinkRecords(const TLinkEndSpec& a, const TLinkEndSpec& b,
                                     const TFrameFormat& format, std::span<const int32_t> rates,
                                     TPercent tolerance);

// The verdict's name: "works", "marginal", "fails".
std::string_view VerdictName(TVerdict verdict);

}  // namespace veltrano
