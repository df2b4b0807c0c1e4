#include "tests/support/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QSaveFile>
#include <QWidget>
#include <functional>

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

namespace {
QString writeInPlace(const QString& name, const std::function<bool(QIODevice&)>& write) {
  QDir().mkpath(screenshotFolder());
  const QString path = screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit()) return {};
  return path;
}
}  // namespace

QString writeScreenshot(const QImage& image, const QString& name) {
  return writeInPlace(name, [&](QIODevice& out) { return image.save(&out, "PNG"); });
}

QString writeScreenshot(const QByteArray& png, const QString& name) {
  return writeInPlace(name, [&](QIODevice& out) { return out.write(png) == png.size(); });
}

QString saveScreenshot(QWidget* widget, QSize size, const QString& name) {
  return writeScreenshot(renderWidget(widget, size), name);
}

}  // namespace test_support
