// A fuzz target's input, read from the front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veltrano::fuzz {

// Reads the bytes in order; beyond the input's end every byte reads as zero
// and nothing is left.
class TReader {
 public:
  TReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // The next `bytes` bytes (at most 8) as a little-endian number.
  uint64_t Little(int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(Byte()) << (8 * i);
    return value;
  }
  // The bytes not yet read.
  std::string_view Rest() const {
    if (AtEnd()) return {};
    return {reinterpret_cast<const char*>(data_ + pos_), size_ - pos_};
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace veltrano::fuzz
