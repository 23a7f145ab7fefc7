#include "veltrano/controls/check_box.hpp"

#include <QKeyEvent>

#include "arrow_focus.hpp"

namespace veltrano {

TCheckBox::TCheckBox(QWidget* parent) : TCheckBox(QString(), parent) {}

TCheckBox::TCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  setTristate(false);
  // QAbstractButton emits clicked after the state has changed, on release over
  // the box or on Space, and never for setChecked.
  connect(this, &QAbstractButton::clicked, this, &TCheckBox::checkClicked);
}

void TCheckBox::nextCheckState() {
  setChecked(!isChecked());
}

bool TCheckBox::hitButton(const QPoint& pos) const {
  return rect().contains(pos);
}

void TCheckBox::keyPressEvent(QKeyEvent* event) {
  if (MoveFocusByArrow(this, *event)) {
    event->accept();
    return;
  }
  QCheckBox::keyPressEvent(event);
}

}  // namespace veltrano
