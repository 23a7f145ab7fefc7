#include "veltrano/ui/app_icon.hpp"

#include <QPainter>
#include <QPixmap>

namespace veltrano::ui {

QImage ApplicationIconImage() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // Navy plate with a black rim.
  p.fillRect(1, 1, 30, 30, QColor(0, 0, 128));
  p.setPen(QColor(0, 0, 0));
  p.drawRect(0, 0, 31, 31);
  // A serial frame: idle high, start bit low, data bits, stop bit high.
  p.setPen(QPen(QColor(255, 255, 255), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  const QPoint wave[] = {{3, 6},   {8, 6},   {8, 13},  {12, 13}, {12, 6}, {16, 6},
                         {16, 13}, {20, 13}, {20, 13}, {24, 13}, {24, 6}, {29, 6}};
  p.drawPolyline(wave, static_cast<int>(std::size(wave)));
  // A division sign in yellow.
  p.fillRect(7, 22, 18, 2, QColor(255, 255, 0));
  p.fillRect(15, 18, 2, 2, QColor(255, 255, 0));
  p.fillRect(15, 26, 2, 2, QColor(255, 255, 0));
  return image;
}

QIcon ApplicationIcon() {
  return QIcon(QPixmap::fromImage(ApplicationIconImage()));
}

QImage ArrowGlyphImage() {
  QImage image(20, 20, QImage::Format_ARGB32);
  // The bitmap's white is its transparent colour.
  image.fill(Qt::transparent);
  const QRgb black = qRgb(0, 0, 0);
  for (int d = 0; d <= 7; ++d) {
    for (int x = 1 + 2 * d; x <= 15; ++x) {
      image.setPixel(x, 10 - d, black);
      image.setPixel(x, 10 + d, black);
    }
  }
  return image;
}

}  // namespace veltrano::ui
