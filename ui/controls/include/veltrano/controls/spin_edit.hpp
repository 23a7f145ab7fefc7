// A spin edit for a small integer: a free-text field with up/down buttons.
#pragma once

#include <QLineEdit>
#include <QSize>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QToolButton;

namespace veltrano {

// The integer a spin edit's text stands for: any number of leading blanks, an
// optional "+" or "-", then decimal digits or a hexadecimal number introduced
// by "$", "x", "X", "0x" or "0X" (digits 0-9, A-F in either case), and nothing
// after it. A decimal number must lie in the 32-bit signed range; a
// hexadecimal one must fit in 32 bits and is a two's-complement bit pattern to
// which the sign then applies ("-$80000000" is -2147483648). Any other text
// gives no value.
std::optional<std::int32_t> ReadSpinInteger(QStringView text);

// The text is free: pasted or dropped text of any form stands as it is, and is
// shown as plain text. Value() reads it by ReadSpinInteger, unreadable text
// reading as MinValue(); the value read is not limited to the range.
//
// textChanged is emitted once for every change of the text, synchronously
// with it, whatever the cause (typing, cut, paste, undo, the steps, the
// correction on leaving, SetValue, setText), and never when the text is set
// to what it is.
//
// Typing accepts the digits, "+", "-", the decimal separator (see
// SetDecimalSeparator) and control characters other than Enter; any other
// character, and Enter, is dropped and beeps. Key combinations with Ctrl
// (copy, cut, paste, undo) pass.
//
// When the keyboard focus leaves the field for another control of the same
// window, a value outside the range is written back limited. This happens in
// the focus change itself, so it is complete before the control receiving the
// focus sees the mouse press or key that moved it. Activating another window
// or opening a pop-up (the context menu) corrects nothing.
//
// The up/down buttons and the Up/Down keys write Value() plus or minus
// Increment(), limited to the range, without wrap-around at the ends of the
// 32-bit range. The buttons step on release over them and, held with the left
// mouse button, repeat after AutoRepeatDelayMs and then every
// AutoRepeatIntervalMs while the pointer is over them. A press on a button
// first moves the focus into the field. Entering the field by keyboard
// selects its whole text; a mouse click places the caret.
class TSpinEdit : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr int kAutoRepeatDelayMs = 400;
  static constexpr int kAutoRepeatIntervalMs = 100;

  // Range 0..99, increment 1, as a QSpinBox has; the text starts as the
  // minimum. The owner sets the range it needs.
  explicit TSpinEdit(QWidget* parent = nullptr);

  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  // The bounds are taken in either order. Neither the text nor the value
  // changes.
  void SetRange(int min_value, int max_value);
  int Increment() const { return increment_; }
  void SetIncrement(int increment) { increment_ = increment; }

  int Value() const;
  // Limits value to the range and writes it as plain decimal digits, if that
  // differs from the text.
  void SetValue(int value);

  // One step up (+1) or down (-1), as the buttons and keys do.
  void Step(int direction);

  // The one character besides digits and signs that typing accepts; the
  // full stop unless set.
  QChar DecimalSeparator() const { return separator_; }
  void SetDecimalSeparator(QChar separator) { separator_ = separator; }

  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

  // Sounds for every rejected keystroke; QApplication::beep unless replaced.
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool IsAcceptedTyping(const QKeyEvent& event) const;
  void Beep();
  bool FocusLeavesForSameWindow(const QFocusEvent& event) const;
  void PlaceButtons();

  int min_ = 0;
  int max_ = 99;
  int increment_ = 1;
  QChar separator_{u'.'};
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  std::function<void()> beep_;
};

}  // namespace veltrano
