#include "veltrano/controls/spin_edit.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "accessible.hpp"

namespace veltrano {

namespace {

constexpr int kButtonWidth = 15;

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

int DecimalDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') ? u - u'0' : -1;
}

// An up or down button of the spin edit. It never takes the focus itself; a
// press with the left button first moves the focus into the field, so that a
// field elsewhere is left (and corrected) before the step. Only the left
// button acts on it: the other buttons, and the context menu, do nothing
// here and never reach the field beneath (which would paste the selection or
// open its text menu).
class SpinButton : public QToolButton {
 public:
  SpinButton(Qt::ArrowType arrow, TSpinEdit* field) : QToolButton(field), field_(field) {
    setArrowType(arrow);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAutoRepeat(true);
    setAutoRepeatDelay(TSpinEdit::kAutoRepeatDelayMs);
    setAutoRepeatInterval(TSpinEdit::kAutoRepeatIntervalMs);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && !field_->hasFocus()) {
      field_->setFocus(Qt::MouseFocusReason);
    }
    if (event->button() != Qt::LeftButton) {
      event->accept();
      return;
    }
    QToolButton::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) {
      event->accept();
      return;
    }
    QToolButton::mouseReleaseEvent(event);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) {
      event->accept();
      return;
    }
    QToolButton::mouseDoubleClickEvent(event);
  }
  void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }

 private:
  TSpinEdit* field_;
};

}  // namespace

std::optional<std::int32_t> ReadSpinInteger(QStringView text) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n && text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i == n) return std::nullopt;  // no digits

  if (hex) {
    std::uint64_t bits = 0;
    for (; i < n; ++i) {
      const int d = HexDigit(text[i]);
      if (d < 0) return std::nullopt;
      bits = bits * 16 + static_cast<std::uint64_t>(d);
      if (bits > 0xFFFF'FFFFu) return std::nullopt;
    }
    auto pattern = static_cast<std::uint32_t>(bits);
    if (negative) pattern = 0u - pattern;
    return static_cast<std::int32_t>(pattern);
  }

  // The magnitude may reach 2^31, which only a minus sign brings into range.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < n; ++i) {
    const int d = DecimalDigit(text[i]);
    if (d < 0) return std::nullopt;
    magnitude = magnitude * 10 + d;
    if (magnitude > kLimit) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

TSpinEdit::TSpinEdit(QWidget* parent) : QLineEdit(parent), beep_([] { QApplication::beep(); }) {
  InstallControlAccessibility();
  // Typed characters arrive as key events only, where they are filtered.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setText(QString::number(min_));

  up_ = new SpinButton(Qt::UpArrow, this);
  down_ = new SpinButton(Qt::DownArrow, this);
  connect(up_, &QAbstractButton::clicked, this, [this] { Step(+1); });
  connect(down_, &QAbstractButton::clicked, this, [this] { Step(-1); });
  setTextMargins(0, 0, kButtonWidth, 0);
  PlaceButtons();
  InstallSpinEditAccessibility(this);
}

void TSpinEdit::SetRange(int min_value, int max_value) {
  min_ = std::min(min_value, max_value);
  max_ = std::max(min_value, max_value);
}

int TSpinEdit::Value() const {
  return ReadSpinInteger(text()).value_or(min_);
}

void TSpinEdit::SetValue(int value) {
  const QString digits = QString::number(std::clamp(value, min_, max_));
  if (digits != text()) setText(digits);
}

void TSpinEdit::Step(int direction) {
  const std::int64_t target =
      std::int64_t{Value()} + std::int64_t{direction} * std::int64_t{increment_};
  SetValue(static_cast<int>(std::clamp<std::int64_t>(target, min_, max_)));
}

QSize TSpinEdit::sizeHint() const {
  return QLineEdit::sizeHint() + QSize(kButtonWidth, 0);
}

QSize TSpinEdit::minimumSizeHint() const {
  return QLineEdit::minimumSizeHint() + QSize(kButtonWidth, 0);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      Step(+1);
      event->accept();
      return;
    case Qt::Key_Down:
      Step(-1);
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Beep();
      event->accept();
      return;
    default:
      break;
  }
  if (!IsAcceptedTyping(*event)) {
    Beep();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TSpinEdit::Beep() {
  if (auto beep = beep_) beep();
}

bool TSpinEdit::IsAcceptedTyping(const QKeyEvent& event) const {
  // With Ctrl or Ctrl+Shift alone a key is a shortcut (copy, paste, undo...)
  // and inserts nothing; with any other modifiers its text may be inserted.
  const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
  const bool shortcut_only =
      mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
  const QChar separator = separator_;
  const QString typed = event.text();
  for (const QChar c : typed) {
    if (DecimalDigit(c) >= 0 || c == u'+' || c == u'-' || c == separator) continue;
    if (c.category() == QChar::Other_Control) continue;
    // Format characters (joiners, direction marks) are inserted even with Ctrl.
    if (c.category() == QChar::Other_Format) return false;
    if (shortcut_only) continue;
    return false;
  }
  return true;
}

bool TSpinEdit::FocusLeavesForSameWindow(const QFocusEvent& event) const {
  if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason) {
    return false;
  }
  // By the time the field hears of the change, the application already names
  // the widget that receives the focus.
  const QWidget* next = QApplication::focusWidget();
  return next != nullptr && next != this && next->window() == window();
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  if (FocusLeavesForSameWindow(*event)) {
    const int value = Value();
    if (value < min_ || value > max_) SetValue(value);
  }
  QLineEdit::focusOutEvent(event);
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceButtons();
}

void TSpinEdit::PlaceButtons() {
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  const int inner = std::max(2, height() - 2 * frame);
  const int x = width() - frame - kButtonWidth;
  up_->setGeometry(x, frame, kButtonWidth, inner / 2);
  down_->setGeometry(x, frame + inner / 2, kButtonWidth, inner - inner / 2);
}

}  // namespace veltrano
