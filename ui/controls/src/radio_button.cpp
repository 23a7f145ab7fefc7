#include "veltrano/controls/radio_button.hpp"

#include <QKeyEvent>

#include "accessible.hpp"
#include "arrow_focus.hpp"

namespace veltrano {

TRadioButton::TRadioButton(QWidget* parent) : TRadioButton(QString(), parent) {}

TRadioButton::TRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  InstallControlAccessibility();
  // Qt's own exclusivity refuses to uncheck the checked button and lets the
  // arrow keys check buttons; the group is kept here instead.
  setAutoExclusive(false);
  setFocusPolicy(Qt::ClickFocus);
  connect(this, &QAbstractButton::toggled, this,
          [this](bool checked) { setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus); });
  // clicked follows nextCheckState within the same click, on release over the
  // button or on Space.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (!click_checked_) return;
    click_checked_ = false;
    emit checkClicked();
  });
}

void TRadioButton::nextCheckState() {
  if (isChecked()) return;
  CheckExclusively();
  click_checked_ = true;
}

void TRadioButton::CheckExclusively() {
  setChecked(true);
  QWidget* parent = parentWidget();
  if (parent == nullptr) return;
  const auto group = parent->findChildren<TRadioButton*>(Qt::FindDirectChildrenOnly);
  for (TRadioButton* other : group) {
    if (other != this) other->setChecked(false);
  }
}

bool TRadioButton::hitButton(const QPoint& pos) const {
  return rect().contains(pos);
}

void TRadioButton::keyPressEvent(QKeyEvent* event) {
  if (MoveFocusByArrow(this, *event)) {
    event->accept();
    return;
  }
  QRadioButton::keyPressEvent(event);
}

}  // namespace veltrano
