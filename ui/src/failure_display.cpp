#include "veltrano/ui/failure_display.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "veltrano/failure.hpp"

namespace veltrano::ui {
namespace {

// The message as text, whatever bytes it holds: invalid UTF-8 becomes the
// replacement character, a NUL the visible symbol for null.
QString MessageText(const std::string& message) {
  QString text = QString::fromUtf8(DisplayText(message));
  text.replace(QChar(u'\0'), QChar(u'\u2400'));
  return text;
}

}  // namespace

QString FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const TFailure& f) {
    return MessageText(f.Message());
  } catch (const std::exception& e) {
    return MessageText(e.what());
  } catch (...) {
    return MessageText("Unknown failure");
  }
}

void ShowFailure(const QString& text) {
  const QString caption = QCoreApplication::applicationName();

  // A control that holds the mouse lets go first.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();

  // A box of its own for each failure: reshowing one kept box costs Qt more
  // memory per showing than building a new one (measured with Qt 6.4).
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, active.data());
  // What the user typed comes back in the message: never read it as markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();

  if (active) active->activateWindow();
  if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace veltrano::ui
