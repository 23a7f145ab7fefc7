// The application title and the pictures drawn in code.
#include <QTest>

#include "veltrano/ui/app_icon.hpp"
#include "veltrano/ui/app_title.hpp"

class AppTest : public QObject {
  Q_OBJECT

 private slots:
  void title_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain name") << "/usr/bin/veltrano"
                                << "veltrano";
    QTest::newRow("capitals keep the first") << "MYCALC.EXE"
                                             << "Mycalc";
    QTest::newRow("folder in the other form") << "C:\\Tools\\MYCALC.EXE"
                                              << "Mycalc";
    QTest::newRow("cut before the first period") << "/opt/my.calc.exe"
                                                 << "my";
    QTest::newRow("lower first stays lower") << "vELTRANO"
                                             << "veltrano";
    QTest::newRow("non-ASCII") << QString::fromUtf8("/x/\u00c4RGER.bin")
                               << QString::fromUtf8("\u00c4rger");
    QTest::newRow("name of a period only") << "/x/.hidden"
                                           << "";
    QTest::newRow("folder with periods") << "/a.b/Tool"
                                         << "Tool";
  }
  void title() {
    QFETCH(QString, file);
    QFETCH(QString, title);
    QCOMPARE(veltrano::ui::ApplicationTitle(file, QLocale::c()), title);
  }

  void arrowGlyph() {
    const QImage glyph = veltrano::ui::ArrowGlyphImage();
    QCOMPARE(glyph.size(), QSize(20, 20));
    auto ink = [&](int x, int y) {
      return qAlpha(glyph.pixel(x, y)) == 255 && glyph.pixel(x, y) == qRgb(0, 0, 0);
    };
    for (int y = 0; y < 20; ++y) {
      const int d = std::abs(y - 10);
      for (int x = 0; x < 20; ++x) {
        const bool expected = d <= 7 && x >= 1 + 2 * d && x <= 15;
        QVERIFY2(ink(x, y) == expected, qPrintable(QStringLiteral("x=%1 y=%2").arg(x).arg(y)));
        if (!expected) QCOMPARE(qAlpha(glyph.pixel(x, y)), 0);
      }
    }
  }

  void icon() {
    const QImage icon = veltrano::ui::ApplicationIconImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) colours.insert(icon.pixel(x, y));
    }
    QVERIFY(colours.size() >= 3);
    QVERIFY(colours.size() <= 16);
  }
};

QTEST_MAIN(AppTest)
#include "app_test.moc"
