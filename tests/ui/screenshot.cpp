// Shows the window on the present display, presses "Go" with all four
// prescalers checked, and saves what the screen shows of the window:
//   veltrano_screenshot FILE.png
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "veltrano/controls/check_box.hpp"
#include "veltrano/ui/application.hpp"
#include "veltrano/ui/form1.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) return 2;
  veltrano::ui::SetUpApplication(QStringLiteral("veltrano"));
  veltrano::ui::TForm1 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  for (veltrano::TCheckBox* box : {form.pre64, form.pre8, form.pre4})
    QTest::mouseClick(box, Qt::LeftButton);
  form.foscedit->setText(QStringLiteral("8.0"));
  QTest::mouseClick(form.GoBtn, Qt::LeftButton);
  QTest::qWait(500);
  const QRect frame = form.frameGeometry();
  const QPixmap shot =
      form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
