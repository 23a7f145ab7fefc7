// The program veltrano: one window, no arguments of its own, exit code 0.
#include <QApplication>

#include "application.hpp"
#include "form1.hpp"

int main(int argc, char** argv) {
  // Qt takes what it understands from the command line (-platform and the
  // like); the program itself acts on no argument.
  QApplication app(argc, argv);
  veltrano::ui::SetUpApplication(QCoreApplication::applicationFilePath());
  veltrano::ui::TForm1 form;
  form.show();
  QApplication::exec();
  return 0;
}
