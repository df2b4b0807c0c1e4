#include "tests/support/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace test_support {

QString screenshotFolder() { return QStringLiteral(TARVOLT_BINARY_DIR "/screenshots"); }

QImage renderWidget(QWidget* widget, QSize size) {
  widget->resize(size);
  widget->show();
  // Polish, lay out and settle pending moves before drawing.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(1);
  image.fill(widget->palette().color(QPalette::Window));
  widget->render(&image);
  return image;
}

QString saveScreenshot(QWidget* widget, QSize size, const QString& name) {
  QDir().mkpath(screenshotFolder());
  const QString path = screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
  renderWidget(widget, size).save(path, "PNG");
  return path;
}

}  // namespace test_support
