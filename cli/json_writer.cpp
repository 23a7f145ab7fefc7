#include "json_writer.hpp"

#include <cstdio>

namespace veltrano::cli {

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

void TJsonWriter::Value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!filled_.empty()) {
    if (filled_.back()) out_ += ", ";
    filled_.back() = true;
  }
}

void TJsonWriter::Open(char bracket) {
  Value();
  out_ += bracket;
  filled_.push_back(false);
}

void TJsonWriter::Close(char bracket) {
  out_ += bracket;
  if (!filled_.empty()) filled_.pop_back();
}

void TJsonWriter::Key(std::string_view key) {
  Value();
  AppendJsonString(out_, key);
  out_ += ": ";
  after_key_ = true;
}

void TJsonWriter::String(std::string_view text) {
  Value();
  AppendJsonString(out_, text);
}

void TJsonWriter::Integer(int64_t value) {
  Value();
  out_ += std::to_string(value);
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
