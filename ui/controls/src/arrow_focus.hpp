// The arrow keys on the window's buttons and boxes.
#pragma once

class QKeyEvent;
class QWidget;

namespace veltrano {

// Up and Left move the keyboard focus to the previous control of the window
// in tab order, Down and Right to the next; true when `event` was such a key
// and has been handled.
//
// Unlike Tab, the arrows also reach controls that take the focus but are no
// tab stop (an unchecked AVR mode button), so that every control of the
// window can be reached, and then used, from the keyboard. Moving the focus
// clicks nothing.
bool MoveFocusByArrow(QWidget* from, const QKeyEvent& event);

}  // namespace veltrano
