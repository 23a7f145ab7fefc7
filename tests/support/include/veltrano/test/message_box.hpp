// The application's next modal message box as a test meets it: looked at
// once it is open, then closed the way a user closes it.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace veltrano::test {

// What the box looked like when it opened; `seen` stays false when no modal
// message box was open.
struct TBoxSeen {
  bool seen = false;
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  Qt::WindowModality modality = Qt::NonModal;
  QStringList buttons;  // their texts without the mnemonic marks
};

// At the next turn of the event loop, which is the one the box's exec() runs
// when the next statement opens a box, records the box in `seen` and clicks
// its OK button, the standard one or else its default button (or rejects a
// box without either). `seen` must outlive that turn.
void CloseNextBox(TBoxSeen& seen);

}  // namespace veltrano::test
