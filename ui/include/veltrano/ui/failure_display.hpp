// The failure display: every failure that escapes a handler of the window
// ends that handler and is shown here, in a modal message box. No failure
// ever travels through Qt's event loop: each handler runs inside RunHandler.
#pragma once

#include <QString>
#include <exception>
#include <string>
#include <utility>

#include "veltrano/failure.hpp"

namespace veltrano::ui {

// Shows `message` by the period rule (see veltrano::DisplayText) as plain
// text, every byte of it (a NUL shows as the symbol for null), in a modal
// box captioned with the application title (the application's name), with
// the stop icon and a single OK button. Returns
// when the user has closed the box; the window that was active and the
// control that had the keyboard focus get them back.
void ShowFailure(const std::string& message);

// What the display has shown, for tests and diagnostics.
struct TShownFailures {
  int count = 0;
  QString last_caption;
  QString last_text;
};
const TShownFailures& ShownFailures();

// Runs one handler to its end or to its failure; a failure goes to
// ShowFailure and goes no further.
template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    try {
      std::forward<Handler>(handler)();
    } catch (const TFailure& f) {
      ShowFailure(f.Message());
    } catch (const std::exception& e) {
      ShowFailure(e.what());
    } catch (...) {
      ShowFailure("Unknown failure");
    }
  } catch (...) {
    // The display itself failed (no memory for the box): the program goes
    // on with the next event rather than ending.
  }
}

}  // namespace veltrano::ui
