#include "end_listing.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

#include "json_writer.hpp"
#include "link_end.hpp"
#include "value_readers.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/parts/parts.hpp"
#include "veltrano/sampling/frame_timing.hpp"

namespace veltrano::cli {
namespace {

void Clock(TJsonWriter& json, std::string_view name, int64_t hz, int64_t ppm) {
  json.BeginObject();
  json.Key("name");
  json.String(name);
  json.Key("hz");
  json.Integer(hz);
  json.Key("ppm");
  json.Integer(ppm);
  json.EndObject();
}

void Names(TJsonWriter& json, std::string_view key, auto&& names) {
  json.Key(key);
  json.BeginArray();
  for (const std::string_view name : names) json.String(name);
  json.EndArray();
}

void Family(TJsonWriter& json, const TGeneratorFamily& family) {
  json.BeginObject();
  json.Key("name");
  json.String(family.name);
  json.Key("title");
  json.String(family.title);
  json.Key("register");
  json.String(family.register_name);
  json.Key("clock_hz");
  json.Integer(family.fixed_clock);
  std::vector<std::string_view> modes;
  for (const TGeneratorMode& mode : family.modes) modes.push_back(mode.label);
  Names(json, "modes", modes);
  std::vector<std::string_view> drivers;
  for (const TDriverRounding& driver : family.drivers) drivers.push_back(driver.name);
  Names(json, "drivers", drivers);
  // The models its modes sample with, each once, in the modes' order.
  std::vector<std::string_view> receivers;
  for (const TReceiverModel* model : family.receivers) {
    if (model == nullptr) continue;
    bool earlier = false;
    for (const std::string_view name : receivers) earlier = earlier || name == model->name;
    if (!earlier) receivers.push_back(model->name);
  }
  Names(json, "receivers", receivers);
  json.EndObject();
}

// The end NAME as ParseEnd reads it alone; nothing where --end refuses it.
void End(TJsonWriter& json, std::string_view name) {
  const std::optional<TNamedPart> part = FindPart(name);
  if (!part || part->family == nullptr) return;
  // A family whose modes no receiver model describes is refused alone and
  // taken with a receiver=, which changes neither its clock nor its driver.
  TLinkEndOption end;
  try {
    end = ParseEnd(name, TNumberFormat{});
  } catch (const TUsageError&) {
    try {
      end = ParseEnd(std::string(name) + ",receiver=" + std::string(ReceiverModels().front()->name),
                     TNumberFormat{});
    } catch (const TUsageError&) {
      return;
    }
  }
  // A board's end is named NAME, NAME:usb (its bridge) or NAME:SIDE.
  const bool bridge = part->board_end != nullptr && std::string_view(part->name).ends_with(kUsbSide);
  const std::string_view board = std::string_view(part->name).substr(0, part->name.find(':'));
  json.BeginObject();
  json.Key("name");
  json.String(name);
  json.Key("kind");
  json.String(part->by_family              ? "family"
              : part->board_end == nullptr ? "chip"
              : bridge                     ? "bridge"
                                           : "board");
  json.Key("family");
  json.String(part->family->name);
  json.Key("title");
  if (part->board_end != nullptr) {
    json.String(FindBoard(board)->title);
  } else {
    json.String(part->by_family ? part->family->title : part->chip->title);
  }
  json.Key("uart");
  json.String(part->board_end != nullptr ? part->board_end->uart : std::string_view());
  // The clocks clock= names: a chip's, where its family takes a clock.
  json.Key("clocks");
  json.BeginArray();
  if (part->chip != nullptr && part->family->fixed_clock == 0) {
    for (const TNamedClock& clock : part->chip->clocks) Clock(json, clock.name, clock.hz, clock.ppm);
  }
  json.EndArray();
  // ParseEnd gives an end named alone a board's clock, else its chip's
  // first.
  json.Key("clock");
  if (end.clock_given) {
    const std::string_view clock_name = part->board_end != nullptr && part->board_end->clock.hz != 0
                                            ? part->board_end->clock.name
                                            : part->chip->clocks.front().name;
    Clock(json, clock_name, end.spec.fclk, end.spec.ppm);
  } else {
    json.Null();
  }
  json.Key("driver");
  if (end.spec.driver) {
    json.String(part->family->drivers[*end.spec.driver].name);
  } else {
    json.Null();
  }
  json.EndObject();
}

}  // namespace

std::string EndListingJson() {
  std::string out;
  TJsonWriter json(out);
  json.BeginObject();
  json.Key("families");
  json.BeginArray();
  for (const TGeneratorFamily& family : GeneratorFamilies()) Family(json, family);
  json.EndArray();
  json.Key("ends");
  json.BeginArray();
  for (const std::string& name : PartNames()) End(json, name);
  json.EndArray();
  std::vector<std::string_view> models;
  for (const TReceiverModel* model : ReceiverModels()) models.push_back(model->name);
  Names(json, "receivers", models);
  json.Key("measured");
  json.String(kMeasuredKey);
  // The separator of a list's entries (--crystals, --end) beside the
  // decimal comma and beside any other decimal separator.
  json.Key("list_separator");
  json.BeginObject();
  json.Key("comma");
  json.String(std::string(1, CrystalListSeparator(TNumberFormat{','})));
  json.Key("other");
  json.String(std::string(1, CrystalListSeparator(TNumberFormat{'.'})));
  json.EndObject();
  json.Key("frame");
  json.BeginObject();
  json.Key("data_bits");
  json.BeginArray();
  for (uint32_t bits = kMinDataBits; bits <= kMaxDataBits; ++bits) json.Integer(bits);
  json.EndArray();
  // Each choice as FrameFormatText writes it, after the data bits.
  std::vector<std::string> parities;
  for (const TParity parity : {TParity::kNone, TParity::kEven, TParity::kOdd})
    parities.push_back(FrameFormatText({.data_bits = 8, .parity = parity}).substr(1, 1));
  json.Key("parity");
  json.BeginArray();
  for (const std::string& p : parities) json.String(p);
  json.EndArray();
  json.Key("stop_bits");
  json.BeginArray();
  for (const TStopBits stop : {TStopBits::kOne, TStopBits::kOneAndHalf, TStopBits::kTwo})
    json.String(FrameFormatText({.data_bits = 8, .stop_bits = stop}).substr(2));
  json.EndArray();
  json.EndObject();
  json.EndObject();
  out += '\n';
  return out;
}

}  // namespace veltrano::cli
