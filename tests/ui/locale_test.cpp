// The window takes its number format from the user's locale, at start and
// again when the locale settings change. Real locales, compiled with
// localedef by the test fixture "locales", are loaded through LOCPATH.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "veltrano/ui/form1.hpp"
#include "veltrano/controls/spin_edit.hpp"

using veltrano::ui::TForm1;

class LocaleTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qputenv("LOCPATH", VELTRANO_TEST_LOCALE_DIR); }

  void localeChangeRereadsTheSeparator() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.NumberFormat().decimal_separator, '.');

    qputenv("LC_ALL", "de_DE.UTF-8");
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    QCOMPARE(form.NumberFormat().decimal_separator, ',');
    QCOMPARE(form.divspin->DecimalSeparator(), QChar(u','));
    // Both the frequency read and the error texts written take the comma.
    form.foscedit->setText(QStringLiteral("1,8432"));
    QTest::mouseClick(form.GoBtn, Qt::LeftButton);
    QCOMPARE(form.sg->Shown(1, 1), QStringLiteral("383"));
    QCOMPARE(form.sg->Shown(2, 1), QStringLiteral(" 0,0"));

    qputenv("LC_ALL", "C.UTF-8");
    QCoreApplication::sendEvent(qApp, &change);
    QCOMPARE(form.NumberFormat().decimal_separator, '.');
    QCOMPARE(form.divspin->DecimalSeparator(), QChar(u'.'));
  }
};

QTEST_MAIN(LocaleTest)
#include "locale_test.moc"
