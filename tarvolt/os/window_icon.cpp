/*
 * Turns icon data into images: a window's _NET_WM_ICON property, an SVG file, and any QImage into
 * Base64 PNG text.
 */
#include "tarvolt/os/window_icon.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgRenderer>

namespace tarvolt {

std::optional<QImage> largestNetWmIcon(const std::uint32_t* data, std::size_t count) {
  constexpr std::size_t kMaxSide = 4096;
  std::size_t best = 0, bestArea = 0;
  for (std::size_t i = 0; i + 2 <= count;) {
    const std::size_t w = data[i], h = data[i + 1];
    // The size test keeps each pixel block inside the data. Since both sides are at most 4096, w *
    // h cannot overflow. With count 10, a 2x2 image at i 0 needs 4 of the 8 values left, so it is
    // taken and i moves to 6.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || w * h > count - i - 2) break;
    // Strict comparison keeps the first of equally large images.
    if (w * h > bestArea) {
      bestArea = w * h;
      best = i;
    }
    i += 2 + w * h;
  }
  if (bestArea == 0) return std::nullopt;
  const int w = int(data[best]), h = int(data[best + 1]);
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Each 32-bit value is used as an ARGB pixel unchanged.
    for (int x = 0; x < w; ++x) line[x] = QRgb(data[best + 2 + std::size_t(y) * w + x]);
  }
  return image;
}

std::optional<QImage> svgImage(const QString& path, QSize size) {
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return std::nullopt;
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  QFont font = painter.font();
  font.setPointSizeF(12);
  painter.setFont(font);
  renderer.render(&painter);
  painter.end();
  return image;
}

std::optional<std::string> pngBase64(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG") || png.isEmpty()) return std::nullopt;
  return png.toBase64().toStdString();
}

}  // namespace tarvolt
