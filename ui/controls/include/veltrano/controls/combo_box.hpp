// An editable preset box that completes typed text inline from its entries.
#pragma once

#include <QComboBox>
#include <QString>

namespace veltrano {

// While the user types, the text is completed to the first entry (in list
// order) that begins with it, letter case ignored, and the completed remainder
// is selected, so the next typed character replaces it. Typed text that begins
// no entry stays as typed. Backspace removes a selected remainder, otherwise
// the character before the caret. Typed text is never added to the list.
class TComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TComboBox(QWidget* parent = nullptr);

  // The text of the edit field, typed or chosen.
  QString Text() const { return currentText(); }

  // The height in pixels of every entry of the drop-down list, entries added
  // later included; 0 (the start) leaves it to the style.
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int height);

 private:
  void ApplyItemHeight(int first, int last);

  int item_height_ = 0;
};

}  // namespace veltrano
