// The decimal separator: one character, a single setting of the whole program,
// read by ParseDecimal and FixedText each time they run.
#pragma once

namespace veltrano {

char DecimalSeparator();
void SetDecimalSeparator(char separator);

// The separator of the user's locale, taken from the numeric category of the
// environment (LC_ALL, LC_NUMERIC, LANG) without touching the process's global
// locale. A symbol that is not exactly one byte long, or a locale that cannot
// be loaded, gives the full stop.
char LocaleDecimalSeparator();

// SetDecimalSeparator(LocaleDecimalSeparator()): at start and whenever the
// user's locale settings are reported changed.
void ReadDecimalSeparatorFromLocale();

}  // namespace veltrano
