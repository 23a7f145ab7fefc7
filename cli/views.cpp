#include "views.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "csv.hpp"
#include "json_writer.hpp"
#include "limits.hpp"
#include "table_printer.hpp"
#include "value_readers.hpp"
#include "veltrano/numbers/failure.hpp"
#include "veltrano/numbers/numtext.hpp"

namespace veltrano::cli {
namespace {

// A cell's value before it is written: the text form and JSON each write a
// kind in their own way.
struct TValue {
  // kJson: a value that JSON alone writes, by `json` (an array or an
  // object); the text form shows "-".
  enum class TKind { kInteger, kDecimal, kText, kNumberText, kBool, kNull, kJson };
  TKind kind = TKind::kNull;
  int64_t integer = 0;
  TDecimal decimal = {};
  std::string text = {};
  bool flag = false;
  std::function<void(TJsonWriter&)> json = {};
};

TValue Integer(int64_t integer) {
  return {.kind = TValue::TKind::kInteger, .integer = integer};
}
TValue Decimal(TDecimal decimal) {
  return {.kind = TValue::TKind::kDecimal, .decimal = decimal};
}
TValue Text(std::string&& text, TValue::TKind kind = TValue::TKind::kText) {
  return {.kind = kind, .text = std::move(text)};
}
TValue Text(const std::string& text) {
  return {.kind = TValue::TKind::kText, .text = text};
}
TValue Bool(bool flag) {
  return {.kind = TValue::TKind::kBool, .flag = flag};
}
TValue Null() {
  return {.kind = TValue::TKind::kNull};
}
TValue Json(std::function<void(TJsonWriter&)> json) {
  return {.kind = TValue::TKind::kJson, .json = std::move(json)};
}

// A family's mode label or register text: JSON numbers where the keys say
// that the family's are whole numbers (the divisor table's "16" and "103"),
// texts otherwise.
TValue FamilyText(TFamilyKeys keys, std::string text) {
  return Text(std::move(text), keys.numeric ? TValue::TKind::kNumberText : TValue::TKind::kText);
}

// The text form: numbers with the format's separator, a flag as yes or no,
// a missing value as "-".
std::string CellText(const TValue& value, TNumberFormat format) {
  switch (value.kind) {
    case TValue::TKind::kInteger:
      return std::to_string(value.integer);
    case TValue::TKind::kDecimal:
      return DecimalText(value.decimal, format);
    case TValue::TKind::kText:
    case TValue::TKind::kNumberText:
      return value.text;
    case TValue::TKind::kBool:
      return value.flag ? "yes" : "no";
    case TValue::TKind::kNull:
    case TValue::TKind::kJson:
      break;
  }
  return "-";
}

// The same, the text moved out of a value that is no longer needed.
std::string CellText(TValue&& value, TNumberFormat format) {
  if (value.kind == TValue::TKind::kText || value.kind == TValue::TKind::kNumberText) {
    return std::move(value.text);
  }
  return CellText(static_cast<const TValue&>(value), format);
}

void WriteJson(TJsonWriter& json, const TValue& value) {
  switch (value.kind) {
    case TValue::TKind::kInteger:
      return json.Integer(value.integer);
    case TValue::TKind::kDecimal:
      return json.Decimal(value.decimal);
    case TValue::TKind::kText:
      return json.String(value.text);
    case TValue::TKind::kNumberText:
      return json.NumberText(value.text);
    case TValue::TKind::kBool:
      return json.Bool(value.flag);
    case TValue::TKind::kNull:
      return json.Null();
    case TValue::TKind::kJson:
      return value.json(json);
  }
}

std::string Marked(const std::string& text, bool within) {
  return within ? text : "*" + text + "*";
}

// The forms a column appears in, one bit each.
using TForms = unsigned;
constexpr TForms kInText = 1u << 0;
constexpr TForms kInCsv = 1u << 1;
constexpr TForms kInJson = 1u << 2;
// The aligned text and CSV, which show the same columns.
constexpr TForms kInTables = kInText | kInCsv;
constexpr TForms kInEveryForm = kInTables | kInJson;

TForms FormOf(TOutput output) {
  switch (output) {
    case TOutput::kText:
      return kInText;
    case TOutput::kCsv:
      return kInCsv;
    case TOutput::kJson:
      break;
  }
  return kInJson;
}

// A line of the detail view: its record and, where the family has them, the
// record's per-bit errors.
struct TDetailRecord {
  const TRateRecord& rate;
  const TRecordBitErrors* bit_errors;
};

// The record with the baud, mode and best setting of a line of a view: a
// crystal view's record itself, or a detail line's rate record.
const TBestRecord& RateOf(const TBestRecord& record) {
  return record;
}
const TRateRecord& RateOf(const TDetailRecord& record) {
  return record.rate;
}
template <typename Record>
using TRateOf = std::remove_cvref_t<decltype(RateOf(std::declval<const Record&>()))>;

// A member object of a record in JSON, and whether a record has it: where it
// has not, the member is null and the text form shows "-" in its columns. A
// group with an array name is instead an element of that array: the groups
// of one array that follow each other make its elements, in their order.
template <typename Record>
struct TGroupOf {
  std::string_view key;
  bool (*present)(const Record& record, size_t index);
  // The index that present is asked of (the driver's, in the family's order).
  size_t index = 0;
  std::string_view array = {};
};
template <typename Record>
constexpr TGroupOf<Record> kBest{"best", [](const Record&, size_t) { return true; }};

// One JSON group for each driver a family may carry (kMaxDrivers).
constexpr size_t kMostDrivers = kMaxDrivers;

// The JSON group of a family's driver: the member "driver" where the family
// has that one driver, an element of the array "drivers" where it has
// several.
template <typename Record>
constexpr bool DriverPresent(const Record& r, size_t index) {
  return RateOf(r).drivers[index].has_value();
}
template <typename Record>
constexpr TGroupOf<Record> kDriver{"driver", DriverPresent<Record>};
template <typename Record, size_t... I>
constexpr std::array<TGroupOf<Record>, sizeof...(I)> DriverElements(std::index_sequence<I...>) {
  return {TGroupOf<Record>{"", DriverPresent<Record>, I, "drivers"}...};
}
template <typename Record>
constexpr auto kDriverElements = DriverElements<Record>(std::make_index_sequence<kMostDrivers>());

// One column of a view, the one type of every view's columns.
template <typename Record>
struct TColumn {
  // The heading in the text and CSV forms (the table views' JSON lists them
  // as "columns").
  std::string heading;
  // The key of its value in a JSON record; empty where JSON writes none.
  std::string_view key = {};
  // The forms it appears in.
  TForms forms = kInEveryForm;
  // Right-aligned in the text form.
  bool right = false;
  // Its place in the brief text form of a view that has one (the link's),
  // from 1; 0: in the detail text form (--detail) only.
  int lead = 0;
  // The JSON member object it belongs to; nullptr for the record's own.
  const TGroupOf<Record>* group = nullptr;
  // Where the text form names the modes on a heading line of their own (a
  // generator's table): its heading on the line below the mode's name.
  std::string sub_heading = {};
  std::function<TValue(const Record&)> value;
};

bool Shown(const auto& column, TForms form) {
  return (column.forms & form) != 0;
}

template <typename Rate>
const TSetting& BestSetting(const Rate& record) {
  return record.best;
}

template <typename Record>
TColumn<Record> BaudColumn() {
  return {.heading = "baud",
          .key = "baud",
          .right = true,
          .value = [](const Record& r) { return Integer(RateOf(r).baud); }};
}

template <typename Record>
TColumn<Record> ModeColumn(const TGeneratorFamily& family, TFamilyKeys keys) {
  return {.heading = std::string(keys.mode),
          .key = keys.mode,
          .right = keys.numeric,
          .value = [&family, keys](const Record& r) {
            return FamilyText(keys, std::string(family.modes[RateOf(r).mode].label));
          }};
}

// A setting's register, rate, error and within. The text headings are
// prefix + "REG", prefix + "rate", prefix + "error%" and, with
// within_heading, "within"; without a prefix the columns are JSON's only.
template <typename Record>
void AddSettingColumns(std::vector<TColumn<Record>>& columns, const TGeneratorFamily& family,
                       TFamilyKeys keys, const TGroupOf<Record>* group,
                       std::function<const TSetting&(const TRateOf<Record>&)> setting,
                       std::optional<std::string> prefix, bool within_heading) {
  const TForms forms = prefix ? kInEveryForm : kInJson;
  const std::string start = prefix.value_or("");
  columns.push_back({.heading = start + std::string(family.register_name),
                     .key = keys.register_value,
                     .forms = forms,
                     .right = keys.numeric,
                     .group = group,
                     .value = [&family, keys, setting](const Record& r) {
                       const auto& rate = RateOf(r);
                       return FamilyText(keys, family.RegisterText(rate.mode, setting(rate).units));
                     }});
  columns.push_back({.heading = start + "rate",
                     .key = "rate",
                     .forms = forms,
                     .right = true,
                     .group = group,
                     .value = [setting](const Record& r) { return Decimal(setting(RateOf(r)).rate); }});
  columns.push_back({.heading = start + "error%",
                     .key = "error",
                     .forms = forms,
                     .right = true,
                     .group = group,
                     .value = [setting](const Record& r) { return Decimal(setting(RateOf(r)).error); }});
  columns.push_back({.heading = "within",
                     .key = "within",
                     .forms = prefix && within_heading ? kInEveryForm : kInJson,
                     .group = group,
                     .value = [setting](const Record& r) { return Bool(setting(RateOf(r)).within); }});
}

using TDetailColumn = TColumn<TDetailRecord>;

// A driver's fault word as the detail view shows it: "0x" and at least
// `digits` upper-case hexadecimal digits ("0x04E20").
std::string FaultWordText(uint64_t word, int digits) {
  std::string hex;
  do {
    hex.insert(hex.begin(), "0123456789ABCDEF"[word % 16]);
    word /= 16;
  } while (word != 0);
  if (std::cmp_less(hex.size(), digits)) hex.insert(0, static_cast<size_t>(digits) - hex.size(), '0');
  return "0x" + hex;
}

// A setting's per-bit errors (the records' bit_errors, `which` of them): the
// text headings prefix + "tx_neg%", "tx_pos%", "rx_neg%" and "rx_pos%", the
// JSON keys "tx_neg", ...; null (text "-") where the clock gives none.
void AddBitErrorColumns(std::vector<TDetailColumn>& columns, const TGroupOf<TDetailRecord>* group,
                        std::optional<size_t> driver, const std::string& prefix) {
  const struct {
    std::string_view name;
    TDecimal TBitErrors::*figure;
  } figures[] = {{"tx_neg", &TBitErrors::tx_neg},
                 {"tx_pos", &TBitErrors::tx_pos},
                 {"rx_neg", &TBitErrors::rx_neg},
                 {"rx_pos", &TBitErrors::rx_pos}};
  for (const auto& f : figures) {
    columns.push_back({.heading = prefix + std::string(f.name) + "%",
                       .key = f.name,
                       .right = true,
                       .group = group,
                       .value = [driver, figure = f.figure](const TDetailRecord& r) {
                         const std::optional<TBitErrors>& errors =
                             driver ? r.bit_errors->drivers[*driver] : r.bit_errors->best;
                         return errors ? Decimal((*errors).*figure) : Null();
                       }});
  }
}

// The detail view's columns, in the order of the text form; the JSON form
// takes those it shows, in the same order.
std::vector<TDetailColumn> DetailColumns(const TGeneratorFamily& family, bool table,
                                         std::span<const TDecimal> max_rates) {
  using D = TDetailRecord;
  const TFamilyKeys keys = table ? kTableKeys : kGeneratorKeys;
  std::vector<TDetailColumn> columns = {BaudColumn<D>(), ModeColumn<D>(family, keys)};
  if (table) {
    auto real_figure = [](TDecimal TSetting::*figure) {
      return [figure](const D& r) {
        return r.rate.table->real ? Decimal((*r.rate.table->real).*figure) : Null();
      };
    };
    columns.push_back({.heading = "bdiv",
                       .key = "bdiv",
                       .forms = kInJson,
                       .value = [](const D& r) { return Integer(r.rate.table->cell.bdiv); }});
    columns.push_back({.heading = "bdiv",
                       .key = "bdiv_text",
                       .value = [](const D& r) { return Text(r.rate.table->cell.bdiv_text); }});
    columns.push_back({.heading = "error%",
                       .key = "error_text",
                       .value = [](const D& r) { return Text(r.rate.table->cell.error_text); }});
    columns.push_back(
        {.heading = "rate", .key = "rate", .right = true, .value = real_figure(&TSetting::rate)});
    columns.push_back({.heading = "rate_error%",
                       .key = "rate_error",
                       .right = true,
                       .value = real_figure(&TSetting::error)});
  }
  const bool bit_errors = HasBitErrors(family);
  AddSettingColumns<D>(columns, family, keys, &kBest<D>, BestSetting<TRateRecord>, "best_", true);
  if (bit_errors) AddBitErrorColumns(columns, &kBest<D>, std::nullopt, "best_");
  columns.push_back({.heading = "max_rate",
                     .forms = kInTables,
                     .right = true,
                     .value = [max_rates](const D& r) { return Decimal(max_rates[r.rate.mode]); }});
  if (family.drivers.size() > kMostDrivers) {
    throw TFailure("generator " + std::string(family.name) + " has more drivers than " +
                   std::to_string(kMostDrivers));
  }
  for (size_t d = 0; d < family.drivers.size(); ++d) {
    const TDriverRounding& driver = family.drivers[d];
    const TGroupOf<D>* group = family.drivers.size() == 1 ? &kDriver<D> : &kDriverElements<D>[d];
    const std::string prefix = std::string(driver.name) + "_";
    columns.push_back({.heading = "name",
                       .key = "name",
                       .forms = kInJson,
                       .group = group,
                       .value = [name = driver.name](const D&) { return Text(std::string(name)); }});
    AddSettingColumns<D>(
        columns, family, keys, group,
        [d](const TRateRecord& r) -> const TSetting& { return r.drivers[d]->setting; }, prefix,
        false);
    // Where the driver's value did not fit: the word it wrote ("no" in the
    // text and CSV forms, null in JSON, where the chip runs what it meant).
    columns.push_back({.heading = prefix + "fault",
                       .forms = kInTables,
                       .right = true,
                       .group = group,
                       .value = [d, digits = driver.word_digits](const D& r) {
                         const auto& word = r.rate.drivers[d]->fault_word;
                         return Text(word ? FaultWordText(*word, digits) : std::string("no"));
                       }});
    columns.push_back({.heading = "fault",
                       .key = "fault",
                       .forms = kInJson,
                       .group = group,
                       .value = [d, digits = driver.word_digits](const D& r) {
                         const auto& word = r.rate.drivers[d]->fault_word;
                         return word ? Text(FaultWordText(*word, digits)) : Null();
                       }});
    if (bit_errors) AddBitErrorColumns(columns, group, d, prefix);
  }
  return columns;
}

// The record as one JSON object: the columns JSON shows in their order, those
// of a group inside the group's object, or the group null where the record
// has none.
template <typename Record>
void WriteRecord(TJsonWriter& json, const std::vector<TColumn<Record>>& columns,
                 const Record& record) {
  json.BeginObject();
  const TGroupOf<Record>* group = nullptr;
  bool group_open = false;
  bool array_open = false;
  for (const TColumn<Record>& column : columns) {
    if (!Shown(column, kInJson)) continue;
    if (column.group != group) {
      if (group_open) json.EndObject();
      const std::string_view array = group != nullptr ? group->array : std::string_view();
      group = column.group;
      group_open = false;
      const std::string_view next = group != nullptr ? group->array : std::string_view();
      if (array_open && next != array) {
        json.EndArray();
        array_open = false;
      }
      if (group != nullptr) {
        if (next.empty()) {
          json.Key(group->key);
        } else if (!array_open) {
          json.Key(next);
          json.BeginArray();
          array_open = true;
        }
        if (group->present(record, group->index)) {
          json.BeginObject();
          group_open = true;
        } else {
          json.Null();
        }
      }
    }
    if (group != nullptr && !group_open) continue;
    json.Key(column.key);
    WriteJson(json, column.value(record));
  }
  if (group_open) json.EndObject();
  if (array_open) json.EndArray();
  json.EndObject();
}

// The cells of a record in the text or CSV form at the end of the last row:
// "-" in the columns of a group it lacks.
template <typename Rows, typename Record>
void AddRecordCells(Rows& rows, const std::vector<TColumn<Record>>& columns, const Record& record,
                    TNumberFormat format, TForms form) {
  for (const TColumn<Record>& column : columns) {
    if (!Shown(column, form)) continue;
    const bool present =
        column.group == nullptr || column.group->present(record, column.group->index);
    rows.Add(present ? CellText(column.value(record), format) : "-");
  }
}

// The columns of a list that the form shows.
template <typename Record>
size_t ShownCount(const std::vector<TColumn<Record>>& columns, TForms form) {
  return static_cast<size_t>(std::count_if(
      columns.begin(), columns.end(),
      [form](const TColumn<Record>& column) { return Shown(column, form); }));
}

// a * b, or the largest uint64_t where that is beyond it.
uint64_t Product(uint64_t a, uint64_t b) {
  uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// Refuses a view of more than kMaxCells cells, rows times columns of its text
// form (its heading aside), before anything of it is worked out.
void CheckCells(uint64_t rows, uint64_t columns) {
  const uint64_t cells = Product(rows, columns);
  if (cells <= kMaxCells) return;
  throw TUsageError{"the view would have " +
                    (cells == UINT64_MAX ? std::string("more than 2^64") : std::to_string(cells)) +
                    " cells (rows times columns), beyond the limit of " +
                    std::to_string(kMaxCells) + " cells; ask for fewer rates or crystals"};
}

// The rates a few at a time, in order: calls f with each part (once, with
// none, where there are no rates), so that a view holds the records of a
// part only.
template <typename F>
void ForEachPart(std::span<const int32_t> rates, F f) {
  constexpr size_t kPart = 256;
  size_t at = 0;
  do {
    const size_t n = std::min(kPart, rates.size() - at);
    f(rates.subspan(at, n));
    at += n;
  } while (at < rates.size());
}

// The JSON member "generator" of a named generator; the table has none.
void GeneratorMember(TJsonWriter& json, const TGeneratorFamily& family) {
  if (family.name.empty()) return;
  json.Key("generator");
  json.String(family.name);
}

// The text and CSV forms of a view: the heading row, then the data rows.
// The CSV form is written as the rows come; the text form keeps them until
// all are there, for the widths of its columns.
class TRows {
 public:
  explicit TRows(TOutput output) : csv_(output == TOutput::kCsv), csv_writer_(csv_text_) {}

  void NewRow() {
    if (csv_) return csv_writer_.NewRecord();
    rows_.NewRow();
  }
  void Add(std::string_view text) {
    if (csv_) return csv_writer_.Field(text);
    rows_.Add(text);
  }
  void AddRow(const std::vector<std::string>& cells) {
    NewRow();
    for (const std::string& cell : cells) Add(cell);
  }

  // The text of the form; the rows are gone after it.
  std::string Text() {
    if (!csv_) return AlignedText(rows_, right_aligned, text_heading);
    csv_writer_.Finish();
    return std::move(csv_text_);
  }

  // Where it has rows, the heading rows of the text form in place of the
  // first row.
  TTextRows text_heading;
  // The columns of numbers, right-aligned in the text form.
  std::vector<bool> right_aligned;

 private:
  bool csv_;
  TTextRows rows_;
  std::string csv_text_;
  TCsvWriter csv_writer_;
};

// The headings of the columns the form shows, with a prefix, and their
// alignment, after those already in heading.
template <typename Record>
void AddHeadings(const std::vector<TColumn<Record>>& columns, std::string_view prefix,
                 TForms form, std::vector<std::string>& heading, std::vector<bool>& right_aligned) {
  for (const TColumn<Record>& column : columns) {
    if (!Shown(column, form)) continue;
    heading.push_back(std::string(prefix) + column.heading);
    right_aligned.push_back(column.right);
  }
}

// The rows of a table view, one per rate, the baud column first, then one
// group of columns per mode; the records of a part of the rates are rates
// outer and modes inner (RateRecords' and TableCells' order). With mode_line
// the text form's heading is two lines, the mode's name above its group.
// JSON: the top members that `identity` writes, then "columns" and "rows" as
// the texts.
template <typename Record>
std::string GridView(const TGeneratorFamily& family,
                     const std::vector<std::vector<TColumn<Record>>>& mode_columns,
                     bool baud_right, bool mode_line, std::span<const int32_t> rates,
                     const TRecordsFor<Record>& records_for,
                     const std::function<void(TJsonWriter&)>& identity, TNumberFormat format,
                     TOutput output) {
  std::vector<std::string> heading = {"baud"};
  std::vector<bool> right_aligned = {baud_right};
  std::vector<std::string> mode_heading = {""};
  std::vector<std::string> sub_heading = {"baud"};
  for (size_t m = 0; m < mode_columns.size(); ++m) {
    for (size_t c = 0; c < mode_columns[m].size(); ++c) {
      const TColumn<Record>& column = mode_columns[m][c];
      heading.push_back(column.heading);
      right_aligned.push_back(column.right);
      mode_heading.emplace_back(c == 0 ? std::string(family.modes[m].label) : "");
      sub_heading.push_back(column.sub_heading);
    }
  }
  CheckCells(rates.size(), heading.size());
  const size_t modes = mode_columns.size();
  // Calls f with each rate and a function that gives its row's texts.
  const auto for_each_row = [&](auto f) {
    ForEachPart(rates, [&](std::span<const int32_t> part) {
      const std::vector<Record> records = records_for(part);
      for (size_t r = 0; r < part.size(); ++r) {
        f(part[r], [&](auto cell) {
          for (size_t m = 0; m < modes; ++m) {
            for (const TColumn<Record>& column : mode_columns[m]) {
              cell(CellText(column.value(records[r * modes + m]), format));
            }
          }
        });
      }
    });
  };

  if (output != TOutput::kJson) {
    TRows view(output);
    view.right_aligned = std::move(right_aligned);
    if (mode_line) {
      view.text_heading.AddRow(mode_heading);
      view.text_heading.AddRow(sub_heading);
    }
    view.AddRow(heading);
    for_each_row([&](int32_t baud, auto cells) {
      view.NewRow();
      view.Add(std::to_string(baud));
      cells([&](const std::string& text) { view.Add(text); });
    });
    return view.Text();
  }

  std::string out;
  TJsonWriter json(out);
  json.BeginObject();
  identity(json);
  json.Key("columns");
  json.BeginArray();
  for (const std::string& text : heading) json.String(text);
  json.EndArray();
  json.Key("rows");
  json.BeginArray();
  for_each_row([&](int32_t baud, auto cells) {
    json.BeginArray();
    json.String(std::to_string(baud));
    cells([&](const std::string& text) { json.String(text); });
    json.EndArray();
  });
  json.EndArray();
  json.EndObject();
  out += '\n';
  return out;
}

// A link's end for a record: how it was given and its setting for the rate.
struct TEndOfRecord {
  const TLinkEndSpec& spec;
  const TLinkEndRecord& record;
};

// The fault word an end's driver wrote, as the detail view shows it.
std::string EndFaultText(const TEndOfRecord& e) {
  return FaultWordText(*e.record.fault_word, e.spec.family.drivers[*e.spec.driver].word_digits);
}

// The columns with their values null (text "-") where `absent` holds of
// the record, but for those `keep` names by heading and key.
template <typename Record>
std::vector<TColumn<Record>> NullWhere(std::vector<TColumn<Record>> columns,
                                       bool (*absent)(const Record&),
                                       std::initializer_list<std::string_view> keep) {
  for (TColumn<Record>& column : columns) {
    const bool kept = std::any_of(keep.begin(), keep.end(), [&](std::string_view k) {
      return column.heading == k || column.key == k;
    });
    if (kept) continue;
    column.value = [absent, value = std::move(column.value)](const Record& r) {
      return absent(r) ? Null() : value(r);
    };
  }
  return columns;
}

// An end's columns: the text headings take the prefix "tx_" or "rx_"; JSON
// writes them in the end's member object. An end that refuses the rate
// shows only where its setting comes from, and "refused" true in JSON. The
// brief text form shows its real rate, at rate_lead.
std::vector<TColumn<TEndOfRecord>> EndColumns(int rate_lead) {
  using E = TEndOfRecord;
  return NullWhere<E>({
      {.heading = "mode",
       .key = "mode",
       .value = [](const E& e) { return Text(std::string(e.spec.family.modes[e.record.mode].label)); }},
      {.heading = "register",
       .key = "register",
       .value =
           [](const E& e) {
             return Text(e.spec.family.RegisterText(e.record.mode, e.record.setting.units));
           }},
      {.heading = "rate",
       .key = "rate",
       .right = true,
       .lead = rate_lead,
       .value = [](const E& e) { return Decimal(e.record.setting.rate); }},
      {.heading = "error%",
       .key = "error",
       .right = true,
       .value = [](const E& e) { return Decimal(e.record.setting.error); }},
      {.heading = "within",
       .key = "within",
       .forms = kInJson,
       .value = [](const E& e) { return Bool(e.record.setting.within); }},
      // Where the setting comes from; a driver's fault word after its name
      // in the text and CSV forms, as "fault" in JSON (null where none).
      {.heading = "setting",
       .forms = kInTables,
       .value =
           [](const E& e) {
             std::string text(SettingSource(e.spec));
             if (e.record.refused) text += " (refuses)";
             if (e.record.fault_word) text += " (fault " + EndFaultText(e) + ")";
             return Text(std::move(text));
           }},
      {.heading = "setting",
       .key = "setting",
       .forms = kInJson,
       .value = [](const E& e) { return Text(std::string(SettingSource(e.spec))); }},
      {.heading = "fault",
       .key = "fault",
       .forms = kInJson,
       .value = [](const E& e) { return e.record.fault_word ? Text(EndFaultText(e)) : Null(); }},
      {.heading = "refused",
       .key = "refused",
       .forms = kInJson,
       .value = [](const E& e) { return Bool(e.record.refused); }},
  }, [](const E& e) { return e.record.refused; }, {"setting", "refused"});
}

// A direction of a record: its figures, its check, its receiving end's
// model and the frame's bits.
struct TDirectionOfRecord {
  const TLinkDirection& figures;
  const TDirectionCheck& check;
  // nullptr where an end refuses the rate: the direction does not run.
  const TReceiverModel* receiver;
  const std::vector<TFrameBit>& bits;
};

// A direction of the record, the receiving end's model null where an end
// refuses the rate.
TDirectionOfRecord DirectionOf(const TLinkRecord& r, bool b_to_a,
                               const std::vector<TFrameBit>& bits) {
  return {b_to_a ? r.b_to_a : r.a_to_b, b_to_a ? r.check.b_to_a : r.check.a_to_b,
          r.Refused() ? nullptr : (b_to_a ? r.a : r.b).receiver, bits};
}

// "start", "data 3", "parity", "stop": bit i of the frame, data bits
// counted from 1.
std::string BitName(const std::vector<TFrameBit>& bits, size_t i) {
  switch (bits[i].kind) {
    case TBitKind::kStart:
      return "start";
    case TBitKind::kData:
      return "data " + std::to_string(i);
    case TBitKind::kParity:
      return "parity";
    case TBitKind::kStop:
      break;
  }
  return "stop";
}

// The key of bit i of the frame in a direction's "samples": "start", the
// data bits "1" to "9", "parity", "stop", and "stop2" for the bit after the
// first stop bit (the second of 2 or the half of 1.5).
std::string SampleBitKey(const std::vector<TFrameBit>& bits, size_t i) {
  switch (bits[i].kind) {
    case TBitKind::kStart:
      return "start";
    case TBitKind::kData:
      return std::to_string(i);
    case TBitKind::kParity:
      return "parity";
    case TBitKind::kStop:
      break;
  }
  return i > 0 && bits[i - 1].kind == TBitKind::kStop ? "stop2" : "stop";
}

// A figure of a sample span: null where the receiver does not take the bit.
void SpanFigure(TJsonWriter& json, const std::optional<TDecimal>& figure) {
  if (figure) {
    json.Decimal(*figure);
  } else {
    json.Null();
  }
}

// A direction's sample spans (TSampleSpan) as JSON: one object per bit of
// the frame, {"bit", "from", "to", "sent_from", "sent_to"}.
void WriteSamples(TJsonWriter& json, const TDirectionOfRecord& d) {
  json.BeginArray();
  for (size_t i = 0; i < d.check.samples.size(); ++i) {
    const TSampleSpan& span = d.check.samples[i];
    json.BeginObject();
    json.Key("bit");
    json.String(SampleBitKey(d.bits, i));
    json.Key("from");
    SpanFigure(json, span.from);
    json.Key("to");
    SpanFigure(json, span.to);
    json.Key("sent_from");
    json.Decimal(span.sent_from);
    json.Key("sent_to");
    json.Decimal(span.sent_to);
    json.EndObject();
  }
  json.EndArray();
}

// The verdict of a rate that an end's driver refuses.
constexpr std::string_view kRefused = "refused";

TValue DriftValue(const std::optional<uint32_t>& ppm) {
  return ppm ? Integer(*ppm) : Null();
}

// A direction's columns; where an end refuses the rate, its verdict is
// "refused" and the others are null.
std::vector<TColumn<TDirectionOfRecord>> DirectionColumns() {
  using D = TDirectionOfRecord;
  return NullWhere<D>({
      {.heading = "receiver",
       .key = "receiver",
       .value = [](const D& d) { return Text(std::string(d.receiver->name)); }},
      {.heading = "ratio", .key = "ratio", .value = [](const D& d) { return Text(d.figures.ratio); }},
      {.heading = "ratio%",
       .key = "ratio_percent",
       .right = true,
       .value = [](const D& d) { return Decimal(d.figures.ratio_percent); }},
      {.heading = "slow%",
       .key = "window_slow",
       .right = true,
       .value = [](const D& d) { return Decimal(PercentOf(d.figures.window.slow)); }},
      {.heading = "fast%",
       .key = "window_fast",
       .right = true,
       .value = [](const D& d) { return Decimal(PercentOf(d.figures.window.fast)); }},
      {.heading = "tolerance%",
       .key = "window_tolerance",
       .right = true,
       .value = [](const D& d) { return Decimal(PercentOf(Tolerance(d.figures.window), 3)); }},
      {.heading = "margin%",
       .key = "margin",
       .right = true,
       .lead = 4,
       .value = [](const D& d) { return Decimal(d.check.margin); }},
      {.heading = "bit",
       .key = "bit",
       .lead = 6,
       .value = [](const D& d) { return Text(BitName(d.bits, d.check.worst_bit)); }},
      {.heading = "worst_bit",
       .key = "worst_bit",
       .forms = kInJson,
       .value = [](const D& d) { return Integer(static_cast<int64_t>(d.check.worst_bit)); }},
      {.heading = "side",
       .forms = kInTables,
       .lead = 7,
       .value = [](const D& d) { return Text(d.check.late ? "late" : "early"); }},
      {.heading = "late",
       .key = "late",
       .forms = kInJson,
       .value = [](const D& d) { return Bool(d.check.late); }},
      {.heading = "verdict",
       .key = "verdict",
       .lead = 3,
       .value =
           [](const D& d) {
             return Text(d.receiver == nullptr ? std::string(kRefused)
                                               : std::string(VerdictName(d.check.verdict)));
           }},
      {.heading = "drift_ppm",
       .key = "drift_ppm",
       .right = true,
       .lead = 5,
       .value = [](const D& d) { return DriftValue(d.check.drift_limit_ppm); }},
      {.heading = "samples",
       .key = "samples",
       .forms = kInJson,
       .value = [](const D& d) { return Json([&d](TJsonWriter& json) { WriteSamples(json, d); }); }},
  }, [](const D& d) { return d.receiver == nullptr; }, {"verdict"});
}

// The marks of the link's sentences: the arrow between the ends and the
// plus-minus sign, ASCII in the text form, the signs themselves in JSON.
struct TSentenceMarks {
  std::string_view arrow;
  std::string_view plus_minus;
};
constexpr TSentenceMarks kTextMarks{"->", "+/-"};
constexpr TSentenceMarks kJsonMarks{"\u2192", "\u00b1"};

// The figures of the link's sentences, rounded here alone, down (toward
// minus infinity) to `decimals`: a distance inside a bit and a drift limit
// are never overstated, a distance outside never understated.
TDecimal SentenceFigure(TDecimal value, int32_t decimals) {
  int64_t scaled = value.scaled;
  for (int32_t d = value.decimals; d > decimals; --d) {
    scaled = scaled >= 0 ? scaled / 10 : -((-scaled + 9) / 10);
  }
  return {scaled, decimals};
}

// A margin (percent of a bit, 2 decimals) as a distance: "17 % of a bit",
// "less than 1 % of a bit", "10000 bits or more" at kMarginFloor.
std::string BitShareText(TDecimal margin, TNumberFormat format) {
  if (margin.scaled == kMarginFloor) return "10000 bits or more";
  if (margin.scaled > -100 && margin.scaled < 100) return "less than 1 % of a bit";
  const TDecimal whole = SentenceFigure(margin, 0);
  return DecimalText({whole.scaled < 0 ? -whole.scaled : whole.scaled, 0}, format) +
         " % of a bit";
}

// A drift limit in ppm as the sentence gives it: "+/-0.86 %", or in ppm
// below 0.01 %: "+/-40 ppm".
std::string DriftText(uint32_t ppm, TSentenceMarks marks, TNumberFormat format) {
  if (ppm < 100) return std::string(marks.plus_minus) + std::to_string(ppm) + " ppm";
  return std::string(marks.plus_minus) +
         DecimalText(SentenceFigure({static_cast<int64_t>(ppm), 4}, 2), format) + " %";
}

// "the start bit", "data bit 3", "the parity bit", "the stop bit", "the
// second stop bit": bit i of the frame in a sentence.
std::string BitInSentence(const std::vector<TFrameBit>& bits, size_t i) {
  switch (bits[i].kind) {
    case TBitKind::kStart:
      return "the start bit";
    case TBitKind::kData:
      return "data bit " + std::to_string(i);
    case TBitKind::kParity:
      return "the parity bit";
    case TBitKind::kStop:
      break;
  }
  return i > 0 && bits[i - 1].kind == TBitKind::kStop ? "the second stop bit" : "the stop bit";
}

// Why a failing direction fails: "the stop bit is sampled 34 % of a bit too
// late".
std::string FailureText(const TDirectionCheck& check, const std::vector<TFrameBit>& bits,
                        TNumberFormat format) {
  return BitInSentence(bits, check.worst_bit) + " is sampled " +
         BitShareText(check.margin, format) + (check.late ? " too late" : " too early");
}

// The link at a rate in one sentence, from its figures alone:
//   "Works both ways at 115200 (8N1): worst sample 17 % of a bit inside;
//    each clock may drift +/-0.86 %"
//   "Fails A->B at 230400: the stop bit is sampled 34 % of a bit too late"
// margin and drift are the link's (the smaller of the directions'), the
// drift what each clock may be off its nominal frequency, both at once.
std::string LinkSentence(const TLinkRecord& r, const TLinkEndSpec& a, const TLinkEndSpec& b,
                         const TFrameFormat& frame, const std::vector<TFrameBit>& bits,
                         TSentenceMarks marks, TNumberFormat format) {
  const std::string baud = std::to_string(r.baud);
  if (r.Refused()) {
    if (r.a.refused && r.b.refused)
      return "No link at " + baud + ": the drivers of both ends write no setting for this rate";
    const bool at_a = r.a.refused;
    return "No link at " + baud + ": end " + (at_a ? "A" : "B") + "'s driver, " +
           std::string(SettingSource(at_a ? a : b)) + ", writes no setting for this rate";
  }
  const TLinkCheck& c = r.check;
  const std::string ab = std::string("A") + std::string(marks.arrow) + "B";
  const std::string ba = std::string("B") + std::string(marks.arrow) + "A";
  const std::string at = " at " + baud + " (" + FrameFormatText(frame) + ")";
  switch (c.verdict) {
    case TVerdict::kWorks:
      return "Works both ways" + at + ": worst sample " + BitShareText(c.margin, format) +
             " inside; each clock may drift " + DriftText(*c.drift_limit_ppm, marks, format);
    case TVerdict::kMarginal:
      return "Marginal" + at + ": at the nominal clocks the worst sample is " +
             BitShareText(c.margin, format) + " inside, but each clock may drift only " +
             DriftText(*c.drift_limit_ppm, marks, format) + ", less than an end's tolerance";
    case TVerdict::kFails:
      break;
  }
  const bool ab_fails = c.a_to_b.verdict == TVerdict::kFails;
  const bool ba_fails = c.b_to_a.verdict == TVerdict::kFails;
  if (ab_fails && ba_fails)
    return "Fails both ways at " + baud + ": " + ab + " " + FailureText(c.a_to_b, bits, format) +
           "; " + ba + " " + FailureText(c.b_to_a, bits, format);
  return "Fails " + (ab_fails ? ab : ba) + " at " + baud + ": " +
         FailureText(ab_fails ? c.a_to_b : c.b_to_a, bits, format);
}

// The columns of a whole link, after its directions' in the link view; in
// the JSON member `group`. Where an end refuses the rate, the verdict is
// "refused" and the margin and drift null; the summary is LinkSentence's.
std::vector<TColumn<TLinkRecord>> LinkColumns(const TGroupOf<TLinkRecord>* group,
                                              std::span<const TLinkEndOption> ends,
                                              const TFrameFormat& frame,
                                              const std::vector<TFrameBit>& bits) {
  using R = TLinkRecord;
  return NullWhere<R>(
      {
          {.heading = "link",
           .key = "verdict",
           .group = group,
           .value =
               [](const R& r) {
                 return Text(r.Refused() ? std::string(kRefused)
                                         : std::string(VerdictName(r.check.verdict)));
               }},
          {.heading = "margin",
           .key = "margin",
           .forms = kInJson,
           .group = group,
           .value = [](const R& r) { return Decimal(r.check.margin); }},
          {.heading = "drift_ppm",
           .key = "drift_ppm",
           .forms = kInJson,
           .group = group,
           .value = [](const R& r) { return DriftValue(r.check.drift_limit_ppm); }},
          {.heading = "summary",
           .key = "summary",
           .forms = kInJson,
           .group = group,
           .value =
               [&a = ends[0].spec, &b = ends[1].spec, frame, &bits](const R& r) {
                 return Text(LinkSentence(r, a, b, frame, bits, kJsonMarks, {}));
               }},
      },
      [](const R& r) { return r.Refused(); }, {"link", "summary"});
}

// The ends as given: {"end", "generator", "part", "mode", "fosc",
// "register_given", "setting", "tolerance_ppm", "receiver"}, the mode and the receiver null where each rate chooses them,
// the fosc null where the crystals give it.
void EndsMember(TJsonWriter& json, std::span<const TLinkEndOption> ends, const TFrameFormat& frame,
                std::optional<size_t> crystal_end) {
  json.Key("frame");
  json.String(FrameFormatText(frame));
  json.Key("ends");
  json.BeginArray();
  for (size_t e = 0; e < ends.size(); ++e) {
    const TLinkEndSpec& spec = ends[e].spec;
    json.BeginObject();
    json.Key("end");
    json.String(e == 0 ? "A" : "B");
    json.Key("generator");
    json.String(spec.family.name);
    json.Key("part");
    if (ends[e].part.empty()) {
      json.Null();
    } else {
      json.String(ends[e].part);
    }
    json.Key("mode");
    if (spec.mode) {
      json.String(spec.family.modes[*spec.mode].label);
    } else {
      json.Null();
    }
    json.Key("fosc");
    if (crystal_end == e) {
      json.Null();
    } else {
      json.Integer(FamilyClock(spec.family, spec.fclk));
    }
    json.Key("register_given");
    json.Bool(!spec.units.empty());
    json.Key("setting");
    json.String(SettingSource(spec));
    json.Key("tolerance_ppm");
    json.Integer(spec.ppm);
    json.Key("receiver");
    if (spec.receiver) {
      json.String(spec.receiver->name);
    } else {
      json.Null();
    }
    json.EndObject();
  }
  json.EndArray();
}

// A crystal view's cells, one record per rate for each crystal: the cell's
// column (the text and CSV forms show its value), the columns of the
// record's JSON object (needed by the JSON form only), and whether a record
// counts in the last column.
template <typename Record>
struct TCrystalGrid {
  std::string_view count_heading;  // the last column's heading and JSON key
  std::string_view cells_key;      // the JSON key of a crystal's records
  TColumn<Record> cell;
  std::vector<TColumn<Record>> record;
  bool (*counts)(const Record&);
};

// A crystal view: one row per crystal, "MHz" first, one column per rate, and
// the count last, right-aligned. JSON: the members `identity` writes,
// "rates", then "crystals": [{"mhz", "fosc", cells_key: [...],
// count_heading}].
template <typename Record>
std::string CrystalGrid(std::span<const TCrystal> crystals, std::span<const int32_t> rates,
                        const TCrystalRecordsFor<Record>& records_for,
                        const TCrystalGrid<Record>& grid,
                        const std::function<void(TJsonWriter&)>& identity, TNumberFormat format,
                        TOutput output) {
  CheckCells(crystals.size(), uint64_t{rates.size()} + 2);
  if (output != TOutput::kJson) {
    TRows view(output);
    std::vector<std::string> heading = {"MHz"};
    for (const int32_t baud : rates) heading.push_back(std::to_string(baud));
    heading.emplace_back(grid.count_heading);
    view.right_aligned.assign(heading.size(), false);
    view.right_aligned.back() = true;
    view.AddRow(heading);
    for (const TCrystal& crystal : crystals) {
      view.NewRow();
      view.Add(crystal.mhz_text);
      int64_t count = 0;
      for (const Record& record : records_for(crystal.fosc)) {
        count += grid.counts(record) ? 1 : 0;
        view.Add(CellText(grid.cell.value(record), format));
      }
      view.Add(std::to_string(count));
    }
    return view.Text();
  }

  std::string out;
  TJsonWriter json(out);
  json.BeginObject();
  identity(json);
  json.Key("rates");
  json.BeginArray();
  for (const int32_t baud : rates) json.Integer(baud);
  json.EndArray();
  json.Key("crystals");
  json.BeginArray();
  for (const TCrystal& crystal : crystals) {
    int64_t count = 0;
    json.BeginObject();
    json.Key("mhz");
    json.String(crystal.mhz_text);
    json.Key("fosc");
    json.Integer(crystal.fosc);
    json.Key(grid.cells_key);
    json.BeginArray();
    for (const Record& record : records_for(crystal.fosc)) {
      count += grid.counts(record) ? 1 : 0;
      WriteRecord(json, grid.record, record);
    }
    json.EndArray();
    json.Key(grid.count_heading);
    json.Integer(count);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  out += '\n';
  return out;
}

}  // namespace

std::string TableView(const TGeneratorFamily& family, TDivisorMask divmask, int32_t fosc,
                      std::span<const int32_t> rates, const TRecordsFor<TDivisorCell>& cells,
                      TOutput output) {
  std::vector<std::vector<TColumn<TDivisorCell>>> columns;
  for (const TGeneratorMode& mode : family.modes) {
    const TPrescaler& prescaler = *PrescalerNamed(mode.label);
    columns.push_back({
        {.heading = std::string(prescaler.bdiv_heading),
         .value = [](const TDivisorCell& cell) { return Text(cell.bdiv_text); }},
        {.heading = std::string(prescaler.error_heading),
         .value = [](const TDivisorCell& cell) { return Text(cell.error_text); }},
    });
  }
  return GridView(
      family, columns, false, false, rates, cells,
      [&](TJsonWriter& json) {
        json.Key("fosc");
        json.Integer(fosc);
        json.Key("divmask");
        json.Integer(divmask.Value());
      },
      TNumberFormat{}, output);
}

namespace {

// The text with every "{n}" replaced by the instance.
std::string WithInstance(std::string_view text, std::string_view instance) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    if (text.substr(at, 3) == "{n}") {
      out.append(instance);
      at += 3;
    } else {
      out += text[at++];
    }
  }
  return out;
}

// A statement's value as C writes it: 0x and upper-case hexadecimal digits,
// at least `digits` of them, or decimal with none.
std::string CodeValue(uint64_t value, int digits) {
  if (digits <= 0) return std::to_string(value);
  return FaultWordText(value, digits);
}

// The most statements a family's code has a rate; the cell limit counts a
// rate as this many lines and its comment.
constexpr uint64_t kMostCodeLines = 8;

}  // namespace

std::string GeneratorCode(const TGeneratorFamily& family, int32_t fosc,
                          std::span<const int32_t> rates, std::string_view instance,
                          const TRecordsFor<TBestRecord>& records, TNumberFormat format) {
  CheckCells(rates.size(), kMostCodeLines + 1);
  std::string out;
  ForEachPart(rates, [&](std::span<const int32_t> part) {
    for (const TBestRecord& r : records(part)) {
      if (!out.empty()) out += '\n';
      const TGeneratorMode& mode = family.modes[r.mode];
      out += "/* " + std::to_string(r.baud) + " baud at " + MegahertzText(fosc) + " MHz: " +
             std::string(mode.label) + ", " + std::string(family.register_name) + " " +
             family.RegisterText(r.mode, r.best.units) + ", " +
             DecimalText(r.best.rate, format) + " baud, error " +
             DecimalText(r.best.error, format) + " % */\n";
      for (const TCodeLine& line : family.code(r.mode, r.best.units)) {
        const std::string target = WithInstance(line.target, instance);
        switch (line.kind) {
          case TCodeLine::TKind::kAssign:
            out += target + " = " + CodeValue(line.value, line.hex_digits) + ";\n";
            break;
          case TCodeLine::TKind::kSetBits:
            out += target + " |= " + WithInstance(line.operand, instance) + ";\n";
            break;
          case TCodeLine::TKind::kClearBits:
            out += target + " &= ~" + WithInstance(line.operand, instance) + ";\n";
            break;
        }
      }
    }
  });
  return out;
}

std::string GeneratorTable(const TGeneratorFamily& family, int32_t fosc,
                           std::span<const int32_t> rates,
                           const TRecordsFor<TRateRecord>& records, TNumberFormat format,
                           TOutput output) {
  std::vector<std::vector<TColumn<TRateRecord>>> columns;
  const std::string register_name(family.register_name);
  for (const TGeneratorMode& mode : family.modes) {
    const std::string label(mode.label);
    columns.push_back({
        {.heading = label + "_" + register_name,
         .sub_heading = register_name,
         .value = [&family](const TRateRecord& r) {
           return Text(family.RegisterText(r.mode, r.best.units));
         }},
        {.heading = label + "_rate",
         .right = true,
         .sub_heading = "rate",
         .value = [](const TRateRecord& r) { return Decimal(r.best.rate); }},
        {.heading = label + "_error%",
         .sub_heading = "error%",
         .value = [format](const TRateRecord& r) {
           return Text(Marked(DecimalText(r.best.error, format), r.best.within));
         }},
    });
  }
  return GridView(
      family, columns, true, true, rates, records,
      [&](TJsonWriter& json) {
        GeneratorMember(json, family);
        json.Key("fosc");
        json.Integer(fosc);
      },
      format, output);
}

std::string DetailView(const TGeneratorFamily& family, int32_t fosc,
                       std::span<const int32_t> rates, const TDetailRecordsFor& records_for,
                       std::span<const TDecimal> max_rates, TNumberFormat format,
                       std::optional<TDivisorMask> divmask, TOutput output) {
  const std::vector<TDetailColumn> columns = DetailColumns(family, divmask.has_value(), max_rates);
  CheckCells(Product(rates.size(), family.modes.size()),
             ShownCount(columns, output == TOutput::kJson ? kInText : FormOf(output)));
  // Calls f with each line, a part of the rates at a time.
  const auto for_each_line = [&](auto f) {
    ForEachPart(rates, [&](std::span<const int32_t> part) {
      const TDetailRecords lines = records_for(part);
      for (size_t i = 0; i < lines.records.size(); ++i) {
        f(TDetailRecord{lines.records[i],
                        lines.bit_errors.empty() ? nullptr : &lines.bit_errors[i]});
      }
    });
  };

  if (output != TOutput::kJson) {
    const TForms form = FormOf(output);
    TRows view(output);
    std::vector<std::string> heading;
    AddHeadings(columns, "", form, heading, view.right_aligned);
    view.AddRow(heading);
    for_each_line([&](const TDetailRecord& line) {
      view.NewRow();
      AddRecordCells(view, columns, line, format, form);
    });
    return view.Text();
  }

  std::string out;
  TJsonWriter json(out);
  json.BeginObject();
  GeneratorMember(json, family);
  json.Key("fosc");
  json.Integer(fosc);
  if (divmask) {
    json.Key("divmask");
    json.Integer(divmask->Value());
  } else {
    json.Key("register_name");
    json.String(family.register_name);
  }
  json.Key("max_rate");
  json.BeginObject();
  for (size_t m = 0; m < family.modes.size(); ++m) {
    json.Key(family.modes[m].label);
    json.Decimal(max_rates[m]);
  }
  json.EndObject();
  json.Key("records");
  json.BeginArray();
  for_each_line([&](const TDetailRecord& line) { WriteRecord(json, columns, line); });
  json.EndArray();
  json.EndObject();
  out += '\n';
  return out;
}

std::string CrystalView(const TGeneratorFamily& family, TFamilyKeys keys,
                        std::span<const TCrystal> crystals, std::span<const int32_t> rates,
                        const TCrystalRecordsFor<TBestRecord>& records, TNumberFormat format,
                        TOutput output) {
  // A crystal's setting for a rate in JSON: the best setting's columns
  // without a group or a text heading.
  TCrystalGrid<TBestRecord> grid{
      .count_heading = "within",
      .cells_key = "settings",
      .cell = {.heading = "setting",
               .forms = kInTables,
               .value =
                   [&family, format](const TBestRecord& r) {
                     return Text(Marked(std::string(family.modes[r.mode].label) + ":" +
                                            family.RegisterText(r.mode, r.best.units) + " " +
                                            DecimalText(r.best.error, format),
                                        r.best.within));
                   }},
      .record = {},
      .counts = [](const TBestRecord& r) { return r.best.within; },
  };
  if (output == TOutput::kJson) {
    grid.record = {BaudColumn<TBestRecord>(), ModeColumn<TBestRecord>(family, keys)};
    AddSettingColumns<TBestRecord>(grid.record, family, keys, nullptr, BestSetting<TBestRecord>,
                                   std::nullopt, false);
  }
  return CrystalGrid<TBestRecord>(
      crystals, rates, records, grid, [&](TJsonWriter& json) { GeneratorMember(json, family); },
      format, output);
}

// A line of the link view's text and CSV forms: a record's direction.
struct TLinkLine {
  const TLinkRecord& record;
  bool b_to_a;
  TEndOfRecord tx;
  TEndOfRecord rx;
  TDirectionOfRecord direction;
};

// The columns of a list that the text and CSV forms show, as columns of a
// line: the headings with the prefix, the values of the part `of` gives.
template <typename Record, typename Of>
void AddLineColumns(std::vector<TColumn<TLinkLine>>& out,
                    const std::vector<TColumn<Record>>& columns, std::string_view prefix, Of of) {
  for (const TColumn<Record>& column : columns) {
    if (!Shown(column, kInTables)) continue;
    out.push_back({.heading = std::string(prefix) + column.heading,
                   .forms = column.forms & kInTables,
                   .right = column.right,
                   .lead = column.lead,
                   .value = [of, value = column.value](const TLinkLine& line) {
                     return value(of(line));
                   }});
  }
}

std::string LinkView(std::span<const TLinkEndOption> ends, const TFrameFormat& frame,
                     std::span<const int32_t> rates, const TRecordsFor<TLinkRecord>& records_for,
                     TNumberFormat format, TOutput output, bool detail) {
  const std::vector<TFrameBit> bits = FrameBits(frame);
  const auto tx_columns = EndColumns(8);
  const auto rx_columns = EndColumns(9);
  const auto direction_columns = DirectionColumns();
  const auto link_columns = LinkColumns(nullptr, ends, frame, bits);
  const TLinkEndSpec& a = ends[0].spec;
  const TLinkEndSpec& b = ends[1].spec;
  // The lines' columns: the CSV and detail text forms in this order, the
  // brief text form those with a lead, in the order of their leads.
  using L = TLinkLine;
  std::vector<TColumn<L>> columns = {
      {.heading = "baud",
       .forms = kInTables,
       .right = true,
       .lead = 1,
       .value = [](const L& l) { return Integer(l.record.baud); }},
      {.heading = "dir",
       .forms = kInTables,
       .lead = 2,
       .value = [](const L& l) { return Text(l.b_to_a ? "B>A" : "A>B"); }},
  };
  AddLineColumns(columns, tx_columns, "tx_", [](const L& l) -> const TEndOfRecord& { return l.tx; });
  AddLineColumns(columns, rx_columns, "rx_", [](const L& l) -> const TEndOfRecord& { return l.rx; });
  AddLineColumns(columns, direction_columns, "",
                 [](const L& l) -> const TDirectionOfRecord& { return l.direction; });
  AddLineColumns(columns, link_columns, "", [](const L& l) -> const TLinkRecord& { return l.record; });
  // The limit counts every column, so that a view is refused alike in
  // every form.
  CheckCells(Product(rates.size(), 2), ShownCount(columns, kInText));
  if (output == TOutput::kText && !detail) {
    std::erase_if(columns, [](const TColumn<L>& column) { return column.lead == 0; });
    std::stable_sort(columns.begin(), columns.end(),
                     [](const TColumn<L>& x, const TColumn<L>& y) { return x.lead < y.lead; });
  }
  const TForms form = output == TOutput::kJson ? kInText : FormOf(output);
  std::vector<std::string> heading;
  std::vector<bool> right_aligned;
  AddHeadings(columns, "", form, heading, right_aligned);
  const auto for_each_record = [&](auto f) {
    ForEachPart(rates, [&](std::span<const int32_t> part) {
      for (const TLinkRecord& record : records_for(part)) f(record);
    });
  };

  if (output != TOutput::kJson) {
    TRows view(output);
    view.AddRow(heading);
    view.right_aligned = std::move(right_aligned);
    // The text form's sentences, one per rate, after the table.
    std::string sentences;
    for_each_record([&](const TLinkRecord& r) {
      for (const bool b_to_a : {false, true}) {
        const L line{r, b_to_a, TEndOfRecord{b_to_a ? b : a, b_to_a ? r.b : r.a},
                     TEndOfRecord{b_to_a ? a : b, b_to_a ? r.a : r.b}, DirectionOf(r, b_to_a, bits)};
        view.NewRow();
        AddRecordCells(view, columns, line, format, form);
      }
      if (output == TOutput::kText)
        sentences += LinkSentence(r, a, b, frame, bits, kTextMarks, format) + "\n";
    });
    std::string text = view.Text();
    if (!sentences.empty()) text += "\n" + sentences;
    return text;
  }

  std::string out;
  TJsonWriter json(out);
  json.BeginObject();
  EndsMember(json, ends, frame, std::nullopt);
  json.Key("records");
  json.BeginArray();
  for_each_record([&](const TLinkRecord& r) {
    json.BeginObject();
    json.Key("baud");
    json.Integer(r.baud);
    json.Key("a");
    WriteRecord(json, tx_columns, TEndOfRecord{a, r.a});
    json.Key("b");
    WriteRecord(json, tx_columns, TEndOfRecord{b, r.b});
    json.Key("a_to_b");
    WriteRecord(json, direction_columns, DirectionOf(r, false, bits));
    json.Key("b_to_a");
    WriteRecord(json, direction_columns, DirectionOf(r, true, bits));
    json.Key("link");
    WriteRecord(json, link_columns, r);
    json.EndObject();
  });
  json.EndArray();
  json.EndObject();
  out += '\n';
  return out;
}

std::string LinkCrystalView(std::span<const TLinkEndOption> ends, const TFrameFormat& frame,
                            size_t crystal_end, std::span<const TCrystal> crystals,
                            std::span<const int32_t> rates,
                            const TCrystalRecordsFor<TLinkRecord>& records,
                            TNumberFormat format, TOutput output) {
  static constexpr TGroupOf<TLinkRecord> kLink{"link", [](const TLinkRecord&, size_t) { return true; }};
  const std::vector<TFrameBit> bits = FrameBits(frame);
  TCrystalGrid<TLinkRecord> grid{
      .count_heading = "works",
      .cells_key = "links",
      .cell = {.heading = "link",
               .forms = kInTables,
               .value =
                   [format](const TLinkRecord& r) {
                     if (r.Refused()) return Text(std::string(kRefused));
                     return Text(std::string(VerdictName(r.check.verdict)) + " " +
                                 DecimalText(r.check.margin, format));
                   }},
      .record = {},
      .counts =
          [](const TLinkRecord& r) { return !r.Refused() && r.check.verdict == TVerdict::kWorks; },
  };
  if (output == TOutput::kJson) {
    grid.record = LinkColumns(&kLink, ends, frame, bits);
    grid.record.insert(grid.record.begin(),
                       {.heading = "baud",
                        .key = "baud",
                        .forms = kInJson,
                        .value = [](const TLinkRecord& r) { return Integer(r.baud); }});
  }
  return CrystalGrid<TLinkRecord>(
      crystals, rates, records, grid,
      [&](TJsonWriter& json) { EndsMember(json, ends, frame, crystal_end); }, format, output);
}

}  // namespace veltrano::cli
