#include "stream_output.hpp"

#include <cerrno>

namespace veltrano {

std::string EscapeControlBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

int WriteAndClose(std::FILE* stream, std::string_view text) {
  errno = 0;
  // Each call sets errno only when it fails, and the first failure ends the
  // chain, so errno names that failure.
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0 ||
      std::ferror(stream) != 0) {
    const int error = errno != 0 ? errno : EIO;
    std::fclose(stream);
    return error;
  }
  if (std::fclose(stream) != 0) return errno != 0 ? errno : EIO;
  return 0;
}

void WriteErrorLine(std::string_view text) {
  std::string line = EscapeControlBytes(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace veltrano
