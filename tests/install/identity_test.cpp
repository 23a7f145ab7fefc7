// The installed program as the desktop knows it: the icon files rendered at
// build time from the SVG show the window's own icon, and the program under
// its installed name gives the desktop the application id that names its
// desktop entry.
#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "veltrano/ui/app_icon.hpp"
#include "veltrano/ui/application.hpp"
#include "veltrano/version.hpp"

namespace {

QImage RenderedIcon(int size) {
  const QString path = QStringLiteral("%1/%2x%2/%3.png")
                           .arg(QStringLiteral(VELTRANO_ICON_DIR))
                           .arg(size)
                           .arg(QLatin1String(veltrano::kApplicationId));
  return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// The window's icon at the given size: whole multiples of its 32-pixel grid
// by repeating pixels, other sizes smoothly.
QImage WindowIcon(int size) {
  const Qt::TransformationMode mode =
      size % 32 == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
  return veltrano::ui::ApplicationIconImage()
      .scaled(size, size, Qt::IgnoreAspectRatio, mode)
      .convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of one channel and the mean difference over all
// channels of all pixels.
struct TDifference {
  int largest = 0;
  double mean = 0;
};

TDifference Difference(const QImage& a, const QImage& b) {
  TDifference d;
  long long sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      for (const int delta :
           {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)}) {
        d.largest = std::max(d.largest, std::abs(delta));
        sum += std::abs(delta);
      }
    }
  }
  d.mean = double(sum) / (4.0 * a.width() * a.height());
  return d;
}

}  // namespace

class TIdentityTest : public QObject {
  Q_OBJECT

 private slots:
  void iconsShowTheWindowIcon_data() {
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
      QTest::addRow("%dx%d", size, size) << size;
  }

  // On the 32-pixel grid and its multiples every edge of the SVG falls on a
  // pixel edge, so the files equal the window's icon pixel for pixel; the
  // other sizes differ only by the smoothing of the edges.
  void iconsShowTheWindowIcon() {
    QFETCH(int, size);
    const QImage rendered = RenderedIcon(size);
    QVERIFY2(!rendered.isNull(), "icon file missing");
    QCOMPARE(rendered.size(), QSize(size, size));
    const TDifference d = Difference(rendered, WindowIcon(size));
    if (size % 32 == 0) {
      QCOMPARE(d.largest, 0);
    } else {
      QVERIFY2(d.mean < 12.0, qPrintable(QString::number(d.mean)));
    }
  }

  void desktopFileName_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("desktop_file");
    const QString id = QLatin1String(veltrano::kApplicationId);
    QTest::newRow("installed") << QStringLiteral("/usr/bin/veltrano") << id;
    QTest::newRow("from source") << QStringLiteral("/usr/local/bin/veltrano") << id;
    QTest::newRow("renamed") << QStringLiteral("/opt/tools/MYCALC.EXE") << QStringLiteral("Mycalc");
  }

  // The installed program is the entry's application (the Wayland application
  // id); a copy under another name is grouped under its own title, as on X11.
  void desktopFileName() {
    QFETCH(QString, program);
    QFETCH(QString, desktop_file);
    veltrano::ui::SetUpApplication(program);
    QCOMPARE(QGuiApplication::desktopFileName(), desktop_file);
    veltrano::ui::SetUpApplication(QStringLiteral("veltrano"));
  }
};

QTEST_MAIN(TIdentityTest)
#include "identity_test.moc"
