#include "veltrano/test/message_box.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace veltrano::test {

void CloseNextBox(TBoxSeen& seen) {
  QTimer::singleShot(0, qApp, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen.seen = true;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.format = box->textFormat();
    seen.modality = box->windowModality();
    for (QAbstractButton* b : box->buttons()) seen.buttons << b->text().remove(u'&');
    // The OK button, standard or added by its text; Enter presses it.
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    if (ok == nullptr) ok = box->defaultButton();
    if (ok != nullptr) {
      QTest::mouseClick(ok, Qt::LeftButton);
    } else {
      box->reject();
    }
  });
}

}  // namespace veltrano::test
