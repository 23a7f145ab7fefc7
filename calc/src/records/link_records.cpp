#include "veltrano/records/link_records.hpp"

#include <numeric>

#include "numbers/exact_arithmetic.hpp"
#include "veltrano/numbers/failure.hpp"

namespace veltrano {
namespace {

using exact::u128;

u128 Gcd(u128 a, u128 b) {
  while (b != 0) {
    const u128 r = a % b;
    a = b;
    b = r;
  }
  return a;
}

std::string WholeText(u128 value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return text;
}

int32_t ClockOf(const TLinkEndSpec& end) {
  return FamilyClock(end.family, end.fclk);
}

// What the end's driver writes for the rate: the first mode in the
// family's order (or the mode given) in which it writes; a refusal where it
// writes in none.
TLinkEndRecord DriverRecord(const TLinkEndSpec& end, int32_t baud, TPercent tolerance) {
  const int32_t fclk = ClockOf(end);
  const TDriverRounding& driver = end.family.drivers[*end.driver];
  TLinkEndRecord record;
  for (size_t m = 0; m < end.family.modes.size(); ++m) {
    if (end.mode && m != *end.mode) continue;
    const std::optional<TDriverWrite> write = driver.units(m, fclk, baud);
    if (!write) continue;
    record.mode = m;
    record.clock = write->clock;
    record.setting = FamilySettingAt(end.family, m, write->clock != 0 ? write->clock : fclk, baud,
                                     write->units, tolerance);
    record.fault_word = write->fault_word;
    return record;
  }
  record.refused = true;
  return record;
}

TLinkEndRecord EndRecord(const TLinkEndSpec& end, size_t rate_index, int32_t baud,
                         TPercent tolerance) {
  const int32_t fclk = ClockOf(end);
  TLinkEndRecord record;
  if (end.driver) {
    record = DriverRecord(end, baud, tolerance);
    if (record.refused) return record;
  } else if (!end.mode) {
    const TModeSetting best = FamilyBestOverModes(end.family, fclk, baud, tolerance);
    record.mode = best.mode;
    record.setting = best.setting;
  } else {
    record.mode = *end.mode;
    record.setting =
        end.units.empty()
            ? FamilyBest(end.family, record.mode, fclk, baud, tolerance)
            : FamilySettingAt(end.family, record.mode, fclk, baud, end.units[rate_index], tolerance);
  }
  record.receiver = end.receiver ? &*end.receiver : FamilyReceiver(end.family, record.mode);
  if (record.receiver == nullptr)
    throw TFailure("No receiver model is known for " + std::string(end.family.name) + " in " +
                   std::string(end.family.modes[record.mode].label));
  return record;
}

TLinkEnd EndOf(const TLinkEndSpec& spec, const TLinkEndRecord& record, const TFrameFormat& format) {
  return FamilyEnd(spec.family, record.mode, record.clock != 0 ? record.clock : ClockOf(spec),
                   record.setting.units, *record.receiver, spec.ppm, format);
}

TLinkDirection Direction(const TLinkEnd& tx, const TLinkEnd& rx, const TFrameFormat& format) {
  TLinkDirection d;
  d.window = ReceiverWindow(rx.receiver, format, rx.fractional);
  // tx rate / rx rate = (tx.tick_rate / tx.bit_ticks) / (rx.tick_rate /
  // rx.bit_ticks): terms below 2^39 * 2^44.
  u128 num = static_cast<u128>(tx.clock.tick_rate) * rx.clock.bit_ticks;
  u128 den = static_cast<u128>(tx.clock.bit_ticks) * rx.clock.tick_rate;
  const u128 g = Gcd(num, den);
  num /= g;
  den /= g;
  d.ratio = WholeText(num) + "/" + WholeText(den);
  d.ratio_percent = {exact::RoundRatio(false, num * 10000, den), 2};
  return d;
}

}  // namespace

std::optional<std::string> LinkEndProblem(const TLinkEndSpec& end) {
  const std::vector<TGeneratorMode>& modes = end.family.modes;
  if (modes.empty()) return std::string("the generator has no mode");
  if (end.mode && *end.mode >= modes.size()) return std::string("the generator has no such mode");
  if (end.driver && *end.driver >= end.family.drivers.size())
    return std::string("the generator has no such driver");
  if (end.driver && !end.units.empty())
    return std::string("a driver's setting and a given register value exclude each other");
  if (!end.units.empty() && !end.mode) return std::string("a given register value needs its mode");
  for (const uint64_t units : end.units) {
    const TGeneratorMode& mode = modes[*end.mode];
    if (units < mode.min_units || units > mode.max_units)
      return "the register value lies outside " + std::string(mode.label) + "'s range";
  }
  if (end.receiver) {
    if (auto problem = ReceiverProblem(*end.receiver)) return problem;
  } else {
    for (size_t m = 0; m < modes.size(); ++m) {
      if ((!end.mode || m == *end.mode) && FamilyReceiver(end.family, m) == nullptr)
        return "no receiver model is known in " + std::string(modes[m].label) +
               "; name one with receiver=";
    }
  }
  if (end.ppm > kMaxPpm)
    return "the clock tolerance must be at most " + std::to_string(kMaxPpm) + " ppm";
  if (ClockOf(end) < 1) return std::string("the clock must be at least 1 Hz");
  return std::nullopt;
}

std::vector<TLinkRecord> LinkRecords(const TLinkEndSpec& a, const TLinkEndSpec& b,
                                     const TFrameFormat& format, std::span<const int32_t> rates,
                                     TPercent tolerance) {
  if (auto problem = LinkEndProblem(a)) throw TFailure("End A: " + *problem);
  if (auto problem = LinkEndProblem(b)) throw TFailure("End B: " + *problem);
  const auto check_count = [&rates](const TLinkEndSpec& end, std::string_view name) {
    if (!end.units.empty() && end.units.size() != rates.size())
      throw TFailure(std::string(name) + ": " + std::to_string(end.units.size()) +
                     " register values for " + std::to_string(rates.size()) +
                     " rates; give one per rate");
  };
  check_count(a, "End A");
  check_count(b, "End B");
  std::vector<TLinkRecord> records;
  records.reserve(rates.size());
  for (size_t i = 0; i < rates.size(); ++i) {
    const int32_t baud = rates[i];
    TLinkRecord record;
    record.baud = baud;
    record.a = EndRecord(a, i, baud, tolerance);
    record.b = EndRecord(b, i, baud, tolerance);
    if (record.Refused()) {
      records.push_back(std::move(record));
      continue;
    }
    const TLinkEnd end_a = EndOf(a, record.a, format);
    const TLinkEnd end_b = EndOf(b, record.b, format);
    record.a_to_b = Direction(end_a, end_b, format);
    record.b_to_a = Direction(end_b, end_a, format);
    record.check = CheckLink(end_a, end_b, format);
    records.push_back(std::move(record));
  }
  return records;
}

std::string_view SettingSource(const TLinkEndSpec& end) {
  if (end.driver && *end.driver < end.family.drivers.size())
    return end.family.drivers[*end.driver].name;
  if (end.family.name == kMeasuredName) return kMeasuredName;
  return end.units.empty() ? "best" : "register";
}

std::string_view VerdictName(TVerdict verdict) {
  switch (verdict) {
    case TVerdict::kWorks:
      return "works";
    case TVerdict::kMarginal:
      return "marginal";
    case TVerdict::kFails:
      break;
  }
  return "fails";
}

}  // namespace veltrano
