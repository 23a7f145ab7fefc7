// The failure display: every failure that escapes a handler of the window
// ends that handler and is shown here, in a modal message box.
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace veltrano::ui {

// The text a failure's box shows: a TFailure's message by the period rule
// (see veltrano::DisplayText), another exception's what(), or "Unknown
// failure"; every byte of it as plain text, a NUL as the symbol for null.
//   "'abc' is not a valid floating point value" -> the same, with a period
QString FailureText(const std::exception_ptr& failure);

// Shows `text` as plain text in a modal box captioned with the application
// title (the application's name), with the stop icon and a single OK button.
// Returns when the user has closed the box; the window that was active and
// the control that had the keyboard focus get them back.
void ShowFailure(const QString& text);

}  // namespace veltrano::ui
