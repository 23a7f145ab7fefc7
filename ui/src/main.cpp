// The program veltrano: one window, exit code 0. It ignores its command line:
// Qt is handed the program's name alone, so none of Qt's own options
// (-geometry, -reverse, -qwindowtitle, ...) acts. The display platform is
// chosen through Qt's environment (QT_QPA_PLATFORM and the like).
#include <QApplication>

#include "veltrano/ui/application.hpp"
#include "veltrano/ui/form1.hpp"

int main(int argc, char** argv) {
  static char fallback_name[] = "veltrano";
  int qt_argc = 1;
  char* qt_argv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallback_name, nullptr};
  QApplication app(qt_argc, qt_argv);
  veltrano::ui::SetUpApplication(QCoreApplication::applicationFilePath());
  veltrano::ui::TForm1 form;
  form.show();
  QApplication::exec();
  return 0;
}
