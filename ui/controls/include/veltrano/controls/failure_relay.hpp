// Carries a failure of a handler connected to a control's notification back
// into the code that changed the control.
//
// A handler is entered through Qt's signal delivery, which must not be left
// by an exception. When the control was changed by code (SetCheckedAsClick,
// SetValue), the handler's entry hands its failure to the control (Hold), and
// the changing call throws it once the notification has been delivered: the
// statement that changed the control fails as if the handler had run inside
// it. A notification that no changing call sent (a user's click) has no
// statement to fail, and Hold refuses its failure.
#pragma once

#include <exception>
#include <utility>

namespace veltrano {

class TFailureRelay {
 public:
  // Runs change(), which notifies the handlers; then throws the first failure
  // that a handler of this control handed over while it ran.
  template <typename Change>
  void Run(Change&& change) {
    ++changing_;
    try {
      std::forward<Change>(change)();
    } catch (...) {
      --changing_;
      held_ = nullptr;
      throw;
    }
    --changing_;
    if (held_) std::rethrow_exception(std::exchange(held_, nullptr));
  }

  // Keeps `failure` for the changing call in progress; false when there is
  // none, and the failure stays the caller's.
  bool Hold(std::exception_ptr failure) {
    if (changing_ == 0) return false;
    if (!held_) held_ = std::move(failure);
    return true;
  }

 private:
  int changing_ = 0;
  std::exception_ptr held_;
};

}  // namespace veltrano
