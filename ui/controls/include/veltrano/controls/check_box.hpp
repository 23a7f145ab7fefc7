// A two-state check box that announces every change of its state as a click.
#pragma once

#include <QCheckBox>
#include <QString>
#include <exception>

#include "veltrano/controls/failure_relay.hpp"

namespace veltrano {

// A user's click (mouse button released over the box, or Space while it has
// the focus) toggles the box and then emits checkClicked. SetCheckedAsClick
// to a different state does the same from code: checkClicked is delivered
// before the call returns, and a failure that a connected handler hands to
// HoldHandlerFailure is thrown by the call. SetCheckedAsClick to the state
// the box already has does nothing. The box never takes a third (partial)
// state. A click anywhere over the box's rectangle counts, not only over its
// indicator and caption. The arrow keys move the focus to the previous or
// next control and never toggle the box.
//
// Qt's own setChecked changes the state without checkClicked; it is meant
// for the initial state.
class TCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit TCheckBox(QWidget* parent = nullptr);
  explicit TCheckBox(const QString& text, QWidget* parent = nullptr);

  bool Checked() const { return isChecked(); }
  void SetCheckedAsClick(bool checked);

  // See TFailureRelay::Hold.
  bool HoldHandlerFailure(std::exception_ptr failure) { return relay_.Hold(std::move(failure)); }

 signals:
  // The state has just changed by a click or SetCheckedAsClick.
  void checkClicked();

 protected:
  void nextCheckState() override;
  bool hitButton(const QPoint& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TFailureRelay relay_;
};

}  // namespace veltrano
