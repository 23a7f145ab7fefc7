// A two-state check box that announces every change of its state as a click.
#pragma once

#include <QCheckBox>
#include <QString>

namespace veltrano {

// A user's click (mouse button released over the box, or Space while it has
// the focus) toggles the box and then emits checkClicked. Code changes the
// state with Qt's setChecked, which emits no checkClicked: the code that
// changes a box runs what should follow itself. The box never takes a third
// (partial) state. A click anywhere over the box's rectangle counts, not only over its
// indicator and caption. The arrow keys move the focus to the previous or
// next control and never toggle the box.
class TCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit TCheckBox(QWidget* parent = nullptr);
  explicit TCheckBox(const QString& text, QWidget* parent = nullptr);

  bool Checked() const { return isChecked(); }

 signals:
  // The state has just changed by a user's click.
  void checkClicked();

 protected:
  void nextCheckState() override;
  bool hitButton(const QPoint& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace veltrano
