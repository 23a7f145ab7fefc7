#include "json_writer.hpp"

#include <charconv>
#include <cstdio>

namespace veltrano::cli {

namespace {

bool NeedsEscape(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == '"' || c == '\\' || u < 0x20 || u == 0x7f;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  size_t plain = 0;
  while (plain < text.size() && !NeedsEscape(text[plain])) ++plain;
  out.append(text.data(), plain);
  for (const char c : text.substr(plain)) {
    if (!NeedsEscape(c)) {
      out += c;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      out += escape;
    }
  }
  out += '"';
}

void TJsonWriter::Value() {
  if (separate_) out_.append(", ", 2);
  separate_ = true;
}

void TJsonWriter::Open(char bracket) {
  Value();
  out_ += bracket;
  separate_ = false;
}

void TJsonWriter::Close(char bracket) {
  out_ += bracket;
  separate_ = true;
}

void TJsonWriter::Key(std::string_view key) {
  Value();
  AppendJsonString(out_, key);
  out_.append(": ", 2);
  // The member's value follows without a separator.
  separate_ = false;
}

void TJsonWriter::String(std::string_view text) {
  Value();
  AppendJsonString(out_, text);
}

void TJsonWriter::Integer(int64_t value) {
  Value();
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, end.ptr);
}

void TJsonWriter::Decimal(TDecimal value) {
  Value();
  out_ += DecimalText(value);
}

void TJsonWriter::NumberText(std::string_view digits) {
  Value();
  out_ += digits;
}

void TJsonWriter::Bool(bool value) {
  Value();
  out_ += value ? "true" : "false";
}

void TJsonWriter::Null() {
  Value();
  out_ += "null";
}

}  // namespace veltrano::cli
