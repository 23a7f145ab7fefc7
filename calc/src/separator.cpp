#include "veltrano/separator.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace veltrano {
namespace {
char g_separator = '.';
}  // namespace

char DecimalSeparator() {
  return g_separator;
}
void SetDecimalSeparator(char separator) {
  g_separator = separator;
}

char LocaleDecimalSeparator() {
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  char result = '.';
  if (radix != nullptr && std::strlen(radix) == 1) result = radix[0];
  freelocale(loc);
  return result;
}

void ReadDecimalSeparatorFromLocale() {
  SetDecimalSeparator(LocaleDecimalSeparator());
}

}  // namespace veltrano
