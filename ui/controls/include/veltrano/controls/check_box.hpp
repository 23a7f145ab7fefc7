// A two-state check box whose OnClick runs for every change of its state.
#pragma once

#include <QCheckBox>
#include <QString>
#include <functional>

namespace veltrano {

// A user's click (mouse button released over the box, or Space while it has
// the focus) toggles the box and then runs OnClick. SetChecked to a different
// state does the same from code: OnClick runs at once, nested inside the call.
// SetChecked to the state the box already has runs nothing. The box never
// takes a third (partial) state. A click anywhere over the box's rectangle
// counts, not only over its indicator and caption. The arrow keys move the
// focus to the previous or next control and never toggle the box.
//
// QAbstractButton::setChecked, inherited, changes the state without running
// OnClick; it is meant for the initial state only.
class TCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit TCheckBox(QWidget* parent = nullptr);
  explicit TCheckBox(const QString& text, QWidget* parent = nullptr);

  bool Checked() const { return isChecked(); }
  void SetChecked(bool checked);

  // Runs on the window's thread, synchronously with the change of state.
  std::function<void()> OnClick;

 protected:
  void nextCheckState() override;
  bool hitButton(const QPoint& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RunOnClick();
};

}  // namespace veltrano
