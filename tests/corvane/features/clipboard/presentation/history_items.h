/*
 * Builders for the clipboard items and encoded images that the history presentation tests share.
 * item fills every field a row needs, dating it minutesAgo minutes before one fixed UTC instant so
 * ages stay the same on every run. imageItem and png build image rows on top of item, and list
 * wraps a vector through makeItemList.
 */
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"

namespace corvane::history_test {

inline ClipboardItem item(const std::string& id, ClipboardItemType type, const std::string& content,
                          int minutesAgo = 5) {
  ClipboardItem i;
  i.id = id;
  i.type = type;
  i.content = content;
  // The hash is derived from the id, so two items with different ids never share a hash here.
  i.contentHash = "hash-" + id;
  i.userId = "anonymous";
  i.createdAt =
      foundation::DateTime::utc(2025, 1, 1, 12).subtract(std::chrono::minutes(minutesAgo));
  i.updatedAt = i.createdAt;
  return i;
}

// The image is encoded into an in-memory QByteArray through a QBuffer, then its bytes are copied
// out into foundation::Bytes.
inline foundation::Bytes encodeImage(const QImage& image, const char* format = "PNG") {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return foundation::Bytes(data.begin(), data.end());
}

// A PNG of w x h: a diagonal gradient with a disc, so a thumbnail shows what it is cut from.
inline foundation::Bytes png(int w, int h, QColor a = QColor("#3BA7FF"),
                             QColor b = QColor("#FF7AB6")) {
  QImage image(w, h, QImage::Format_ARGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, a);
  g.setColorAt(1, b);
  p.fillRect(image.rect(), g);
  p.setBrush(QColor(255, 255, 255, 200));
  p.setPen(Qt::NoPen);
  // The disc is centred at 62 % across and 40 % down, with radii of 18 % of each side; for 120 x
  // 90 that is a centre of (74.4, 36) and radii of 21.6 x 16.2.
  p.drawEllipse(QPointF(w * 0.62, h * 0.4), w * 0.18, h * 0.18);
  p.end();
  return encodeImage(image);
}

inline ClipboardItem imageItem(const std::string& id, foundation::Bytes bytes, int minutesAgo = 5) {
  // Content stays empty; the picture travels only in imageBytes.
  ClipboardItem i = item(id, ClipboardItemType::image, "", minutesAgo);
  i.imageBytes = std::move(bytes);
  return i;
}

inline ClipboardItemList list(std::vector<ClipboardItem> items) {
  return makeItemList(std::move(items));
}

}  // namespace corvane::history_test
