#include "arrow_focus.hpp"

#include <QKeyEvent>
#include <QWidget>

namespace veltrano {
namespace {

// A control the arrows may move to: it takes the focus in some way, is shown
// and enabled, and belongs to the same window. A control whose focus goes to
// a proxy is reached through that proxy's own place in the chain.
bool TakesArrowFocus(const QWidget* w, const QWidget* window) {
  return w->window() == window && w->focusPolicy() != Qt::NoFocus && w->focusProxy() == nullptr &&
         w->isEnabled() && w->isVisibleTo(window);
}

}  // namespace

bool MoveFocusByArrow(QWidget* from, const QKeyEvent& event) {
  if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  bool next = false;
  switch (event.key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
      next = true;
      break;
    case Qt::Key_Up:
    case Qt::Key_Left:
      break;
    default:
      return false;
  }
  const QWidget* window = from->window();
  QWidget* w = from;
  do {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
  } while (w != from && !TakesArrowFocus(w, window));
  if (w != from) w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

}  // namespace veltrano
