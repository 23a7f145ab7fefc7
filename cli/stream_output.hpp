// Writing veltrano-table's texts to its standard streams.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace veltrano {

// The text with every byte below 32 and the byte 127 written as \x and two
// uppercase hexadecimal digits (a tab becomes \x09); every other byte, UTF-8
// sequences included, stays as it is. Text shown this way cannot move the
// cursor, set a terminal's title or hide what came before it.
std::string EscapeControlBytes(std::string_view text);

// Writes the text, then flushes and closes the stream, so that every failure
// on the way, the last buffer's included, is seen. Returns 0 when all of it
// was written, otherwise the error number of the first failure (EIO when the
// C library gave none).
int WriteAndClose(std::FILE* stream, std::string_view text);

// One line on standard error: the text with its control bytes escaped, then a
// line break. Nothing is reported when standard error itself cannot be written.
void WriteErrorLine(std::string_view text);

}  // namespace veltrano
