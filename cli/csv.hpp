// Comma-separated values as RFC 4180 writes them.
#pragma once

#include <string>
#include <vector>

namespace veltrano {

// One record per row, fields separated by commas, every record ended by CR LF.
// A field that holds a comma, a double quote, a CR or an LF is set in double
// quotes, its double quotes doubled; every other field stands as it is, its
// blanks included. So a number written with a decimal comma is quoted.
std::string CsvText(const std::vector<std::vector<std::string>>& rows);

}  // namespace veltrano
