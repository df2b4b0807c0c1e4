/*
 * Renders widgets into images, writes them as PNG files under the build tree and measures colour
 * contrast. saveScreenshot chains renderWidget and writeScreenshot, whose two overloads differ
 * only in how the bytes reach writeInPlace's QSaveFile; strongestContrast takes the greatest
 * contrastRatio over an area.
 */
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QSaveFile>
#include <QWidget>
#include <algorithm>
#include <cmath>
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
  // Filled first so that pixels the widget leaves unpainted show the window colour rather than
  // uninitialised memory.
  image.fill(widget->palette().color(QPalette::Window));
  widget->render(&image);
  return image;
}

namespace {
QString writeInPlace(const QString& name, const std::function<bool(QIODevice&)>& write) {
  QDir().mkpath(screenshotFolder());
  const QString path = screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
  QSaveFile file(path);
  // A failure at any step leaves the target path untouched, because QSaveFile discards its
  // temporary file unless commit() succeeds.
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

namespace {
double luminance(const QColor& c) {
  const auto channel = [](double v) {
    // Turns an sRGB channel in 0..1 into linear light; 0.5 gives (0.555 / 1.055)^2.4 ≈ 0.214.
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  // Black against white gives (1 + 0.05) / (0 + 0.05) = 21, and two identical colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double strongestContrast(const QImage& image, const QRect& area, const QColor& background) {
  // Starts at 1, the lowest ratio possible, which is also the result for an area lying wholly
  // outside the image.
  double best = 1;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      best = std::max(best, contrastRatio(image.pixelColor(x, y), background));
  return best;
}

}  // namespace test_support
