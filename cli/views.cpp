#include "views.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "table_printer.hpp"
#include "veltrano/divisor_table.hpp"
#include "veltrano/numtext.hpp"

namespace veltrano::cli {
namespace {

// The members of one JSON object, written as they come; the closing brace
// when it goes out of scope.
class TJsonObject {
 public:
  explicit TJsonObject(std::string& out) : out_(out) { out_ += '{'; }
  ~TJsonObject() { out_ += '}'; }
  TJsonObject(const TJsonObject&) = delete;
  TJsonObject& operator=(const TJsonObject&) = delete;

  // Writes the key; the caller writes the value.
  std::string& Key(std::string_view key) {
    if (!first_) out_ += ", ";
    first_ = false;
    AppendJsonString(out_, key);
    out_ += ": ";
    return out_;
  }
  void Number(std::string_view key, TDecimal value) { Key(key) += DecimalText(value); }
  void Number(std::string_view key, int64_t value) { Key(key) += std::to_string(value); }
  void String(std::string_view key, std::string_view text) { AppendJsonString(Key(key), text); }
  void Bool(std::string_view key, bool value) { Key(key) += value ? "true" : "false"; }

 private:
  std::string& out_;
  bool first_ = true;
};

// The comma between the elements of a JSON array.
void Separate(std::string& out, size_t index) {
  if (index > 0) out += ", ";
}

// How a generator names a mode and a register value in JSON: the divisor
// table's as the numbers "pre" and "bdiv", the others' as the texts "mode"
// and "register".
void ModeMember(TJsonObject& object, const TViewGenerator& generator, size_t mode) {
  if (generator.prescalers) {
    object.Number("pre", int64_t{generator.modes[mode].oversampling});
  } else {
    object.String("mode", generator.modes[mode].label);
  }
}

void RegisterMember(TJsonObject& object, const TViewGenerator& generator, size_t mode,
                    uint64_t units) {
  if (generator.prescalers) {
    object.Number("bdiv", static_cast<int64_t>(units) - 1);
  } else {
    object.String("register", generator.register_text(mode, units));
  }
}

void SettingMembers(TJsonObject& object, const TSetting& setting) {
  object.Number("rate", setting.rate);
  object.Number("error", setting.error);
  object.Bool("within", setting.within);
}

void AppendJsonTexts(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (size_t i = 0; i < texts.size(); ++i) {
    Separate(out, i);
    AppendJsonString(out, texts[i]);
  }
  out += ']';
}

std::string Marked(const std::string& text, bool within) {
  return within ? text : "*" + text + "*";
}

}  // namespace

TView DetailView(const TViewGenerator& generator, int32_t fosc, std::span<const int32_t> rates,
                 TPercent tolerance, TNumberFormat format, TTableCells table) {
  const bool with_table = generator.prescalers && table.grid != nullptr;
  const bool with_driver = static_cast<bool>(generator.driver_units);
  auto number = [&](TDecimal value) { return DecimalText(value, format); };
  // Each mode's highest rate, that of its smallest setting.
  std::vector<TDecimal> max_rates;
  for (const TGeneratorMode& mode : generator.modes) {
    max_rates.push_back(RateOf(mode, fosc, mode.min_units));
  }

  TView view;
  std::vector<std::string> heading;
  auto column = [&](std::string name, bool right_aligned) {
    heading.push_back(std::move(name));
    view.right_aligned.push_back(right_aligned);
  };
  column("baud", true);
  column(generator.prescalers ? "pre" : "mode", generator.prescalers);
  if (with_table) {
    column("bdiv", false);
    column("error%", false);
    column("rate", true);
    column("rate_error%", true);
  }
  column("best_" + generator.register_name, generator.prescalers);
  column("best_rate", true);
  column("best_error%", true);
  column("within", false);
  column("max_rate", true);
  if (with_driver) {
    column(generator.driver_name + "_" + generator.register_name, generator.prescalers);
    column(generator.driver_name + "_rate", true);
    column(generator.driver_name + "_error%", true);
  }
  view.rows.push_back(std::move(heading));

  std::string& json = view.json;
  {
    TJsonObject top(json);
    if (!generator.name.empty()) top.String("generator", generator.name);
    top.Number("fosc", int64_t{fosc});
    if (generator.prescalers) {
      top.Number("divmask", int64_t{table.divmask});
    } else {
      top.String("register_name", generator.register_name);
    }
    {
      TJsonObject max_rate(top.Key("max_rate"));
      for (size_t m = 0; m < generator.modes.size(); ++m) {
        max_rate.Number(generator.modes[m].label, max_rates[m]);
      }
    }
    std::string& records = top.Key("records");
    records += '[';
    size_t index = 0;
    for (size_t r = 0; r < rates.size(); ++r) {
      const int32_t baud = rates[r];
      for (size_t m = 0; m < generator.modes.size(); ++m) {
        const TGeneratorMode& mode = generator.modes[m];
        const TSetting best = BestSetting(mode, fosc, baud, tolerance);
        std::vector<std::string> row = {std::to_string(baud), std::string(mode.label)};
        Separate(records, index++);
        TJsonObject record(records);
        record.Number("baud", int64_t{baud});
        ModeMember(record, generator, m);
        if (with_table) {
          const auto pre = static_cast<int32_t>(mode.oversampling);
          const int32_t bdiv = CalcDivisor(fosc, pre, baud);
          const auto grid_row = static_cast<int32_t>(r + 1);
          const auto grid_col = static_cast<int32_t>(2 * m + 1);
          const std::string bdiv_text(table.grid->Shown(grid_col, grid_row));
          const std::string error_text(table.grid->Shown(grid_col + 1, grid_row));
          record.Number("bdiv", int64_t{bdiv});
          record.String("bdiv_text", bdiv_text);
          record.String("error_text", error_text);
          row.insert(row.end(), {bdiv_text, error_text});
          if (bdiv >= 0) {
            const TSetting real =
                SettingAt(mode, fosc, baud, static_cast<uint64_t>(bdiv) + 1, tolerance);
            record.Number("rate", real.rate);
            record.Number("rate_error", real.error);
            row.insert(row.end(), {number(real.rate), number(real.error)});
          } else {
            record.Key("rate") += "null";
            record.Key("rate_error") += "null";
            row.insert(row.end(), {"-", "-"});
          }
        }
        {
          TJsonObject best_object(record.Key("best"));
          RegisterMember(best_object, generator, m, best.units);
          SettingMembers(best_object, best);
        }
        row.insert(row.end(),
                   {generator.register_text(m, best.units), number(best.rate), number(best.error),
                    best.within ? "yes" : "no", number(max_rates[m])});
        if (with_driver) {
          const std::optional<uint64_t> units =
              fosc >= 1 ? generator.driver_units(m, fosc, baud) : std::nullopt;
          if (units) {
            const TSetting driver = SettingAt(mode, fosc, baud, *units, tolerance);
            TJsonObject driver_object(record.Key("driver"));
            driver_object.String("name", generator.driver_name);
            RegisterMember(driver_object, generator, m, *units);
            SettingMembers(driver_object, driver);
            row.insert(row.end(), {generator.register_text(m, *units), number(driver.rate),
                                   number(driver.error)});
          } else {
            record.Key("driver") += "null";
            row.insert(row.end(), {"-", "-", "-"});
          }
        }
        view.rows.push_back(std::move(row));
      }
    }
    records += ']';
  }
  json += '\n';
  return view;
}

TView CrystalView(const TViewGenerator& generator, std::span<const TCrystal> crystals,
                  std::span<const int32_t> rates, TPercent tolerance, TNumberFormat format) {
  TView view;
  std::vector<std::string> heading = {"MHz"};
  for (const int32_t baud : rates) heading.push_back(std::to_string(baud));
  heading.push_back("within");
  view.right_aligned.assign(heading.size(), false);
  view.right_aligned.back() = true;
  view.rows.push_back(std::move(heading));

  std::string& json = view.json;
  {
    TJsonObject top(json);
    if (!generator.name.empty()) top.String("generator", generator.name);
    std::string& rate_list = top.Key("rates");
    rate_list += '[';
    for (size_t r = 0; r < rates.size(); ++r) {
      Separate(rate_list, r);
      rate_list += std::to_string(rates[r]);
    }
    rate_list += ']';
    std::string& crystal_list = top.Key("crystals");
    crystal_list += '[';
    for (size_t c = 0; c < crystals.size(); ++c) {
      const TCrystal& crystal = crystals[c];
      std::vector<std::string> row = {crystal.mhz_text};
      int64_t within = 0;
      Separate(crystal_list, c);
      TJsonObject object(crystal_list);
      object.String("mhz", crystal.mhz_text);
      object.Number("fosc", int64_t{crystal.fosc});
      std::string& settings = object.Key("settings");
      settings += '[';
      for (size_t r = 0; r < rates.size(); ++r) {
        const TModeSetting best = BestOverModes(generator.modes, crystal.fosc, rates[r], tolerance);
        within += best.setting.within ? 1 : 0;
        row.push_back(Marked(std::string(generator.modes[best.mode].label) + ":" +
                                 generator.register_text(best.mode, best.setting.units) + " " +
                                 DecimalText(best.setting.error, format),
                             best.setting.within));
        Separate(settings, r);
        TJsonObject setting(settings);
        setting.Number("baud", int64_t{rates[r]});
        ModeMember(setting, generator, best.mode);
        RegisterMember(setting, generator, best.mode, best.setting.units);
        SettingMembers(setting, best.setting);
      }
      settings += ']';
      object.Number("within", within);
      row.push_back(std::to_string(within));
      view.rows.push_back(std::move(row));
    }
    crystal_list += ']';
  }
  json += '\n';
  return view;
}

TView GeneratorTable(const TViewGenerator& generator, int32_t fosc, std::span<const int32_t> rates,
                     TPercent tolerance, TNumberFormat format) {
  TView view;
  std::vector<std::string> heading = {"baud"};
  view.text_heading = {{""}, {"baud"}};
  view.right_aligned.push_back(true);
  for (const TGeneratorMode& generator_mode : generator.modes) {
    const std::string mode(generator_mode.label);
    heading.insert(heading.end(),
                   {mode + "_" + generator.register_name, mode + "_rate", mode + "_error%"});
    view.text_heading[0].insert(view.text_heading[0].end(), {mode, "", ""});
    view.text_heading[1].insert(view.text_heading[1].end(),
                                {generator.register_name, "rate", "error%"});
    view.right_aligned.insert(view.right_aligned.end(), {false, true, false});
  }
  view.rows.push_back(std::move(heading));
  for (const int32_t baud : rates) {
    std::vector<std::string> row = {std::to_string(baud)};
    for (size_t m = 0; m < generator.modes.size(); ++m) {
      const TSetting best = BestSetting(generator.modes[m], fosc, baud, tolerance);
      row.insert(row.end(), {generator.register_text(m, best.units), DecimalText(best.rate, format),
                             Marked(DecimalText(best.error, format), best.within)});
    }
    view.rows.push_back(std::move(row));
  }

  std::string& json = view.json;
  {
    TJsonObject top(json);
    top.String("generator", generator.name);
    top.Number("fosc", int64_t{fosc});
    AppendJsonTexts(top.Key("columns"), view.rows[0]);
    std::string& rows = top.Key("rows");
    rows += '[';
    for (size_t r = 1; r < view.rows.size(); ++r) {
      Separate(rows, r - 1);
      AppendJsonTexts(rows, view.rows[r]);
    }
    rows += ']';
  }
  json += '\n';
  return view;
}

}  // namespace veltrano::cli
