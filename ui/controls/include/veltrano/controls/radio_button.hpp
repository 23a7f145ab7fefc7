// A radio button that manages its group's exclusivity itself, so that code can
// leave every button of the group unchecked.
#pragma once

#include <QRadioButton>
#include <QString>

namespace veltrano {

// The group of a TRadioButton is every TRadioButton with the same parent
// widget. At most one of them is checked while code only unchecks them.
//
// - A user's click on an unchecked button checks it, unchecks the others of
//   the group, and only then emits its checkClicked. A click on the checked
//   button changes nothing and emits nothing.
// - Only a checked button is a tab stop (Qt::StrongFocus); an unchecked one
//   is not (Qt::ClickFocus), so Tab skips all buttons of a group none of
//   which is checked.
// - The arrow keys move the focus to the previous or next control of the
//   window, unchecked buttons included, and never check a button: an
//   unchecked button is reached with the arrows and checked with Space.
// - A click anywhere over the button's rectangle counts, not only over its
//   indicator and caption.
//
// Qt's own setChecked changes only this button's state and emits no
// checkClicked. The focus policy follows the state however it is changed.
class TRadioButton : public QRadioButton {
  Q_OBJECT

 public:
  explicit TRadioButton(QWidget* parent = nullptr);
  explicit TRadioButton(const QString& text, QWidget* parent = nullptr);

  bool Checked() const { return isChecked(); }

 signals:
  // This button has just become checked by a user's click.
  void checkClicked();

 protected:
  void nextCheckState() override;
  bool hitButton(const QPoint& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CheckExclusively();

  // Set while a user's click that checked this button is being delivered.
  bool click_checked_ = false;
};

}  // namespace veltrano
