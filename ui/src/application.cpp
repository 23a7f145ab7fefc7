#include "veltrano/ui/application.hpp"

#include <QApplication>
#include <QStyleFactory>

#include "veltrano/controls/accessibility.hpp"
#include "veltrano/ui/app_icon.hpp"
#include "veltrano/ui/app_title.hpp"
#include "veltrano/version.hpp"

namespace veltrano::ui {
namespace {

// The window program's file name as installed, which the desktop entry runs.
constexpr const char* kInstalledProgram = "veltrano";

}  // namespace

void SetUpApplication(const QString& program_file) {
  const QString title = ApplicationTitle(program_file);
  // The application's name, not its display name: Qt would append a display
  // name to the window's caption, which must read "Veltrano V1.0" alone.
  QCoreApplication::setApplicationName(title);
  // The desktop matches the window to its desktop entry: on Wayland by the
  // application id, which Qt takes from the desktop file name; on X11 by
  // WM_CLASS, which Qt makes of the program file's name and the application
  // name, both "veltrano" for the installed program, as the entry's
  // StartupWMClass says. A copy under another name is another application to
  // the desktop, grouped under its title on both.
  QGuiApplication::setDesktopFileName(
      title == QLatin1String(kInstalledProgram) ? QString::fromLatin1(kApplicationId) : title);
  QApplication::setWindowIcon(ApplicationIcon());
  // Before any window exists, so that no widget's interface comes from Qt's
  // own factory first.
  InstallControlAccessibility();
  // The controls stand at fixed pixel places; Fusion's metrics fit them.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(style);
}

}  // namespace veltrano::ui
