#include "application.hpp"

#include <QApplication>
#include <QStyleFactory>

#include "app_icon.hpp"
#include "app_title.hpp"
#include "veltrano/separator.hpp"

namespace veltrano::ui {

void SetUpApplication(const QString& program_file) {
  const QString title = ApplicationTitle(program_file);
  // The application's name, not its display name: Qt would append a display
  // name to the window's caption, which must read "Veltrano V1.0" alone.
  QCoreApplication::setApplicationName(title);
  QGuiApplication::setDesktopFileName(title);
  QApplication::setWindowIcon(ApplicationIcon());
  // The controls stand at fixed pixel places; Fusion's metrics fit them.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(style);
  ReadDecimalSeparatorFromLocale();
}

}  // namespace veltrano::ui
