#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <list>

namespace corvane {

// Pictures drawn once and copied onto later paints, by name, counted in bytes; the least
// recently used go first. The memory of a picture that goes is used again for a new one of its
// size: the history list draws a new row at every capture, and fresh memory for each would be
// faulted in page by page. UI thread.
class SpriteCache {
 public:
  explicit SpriteCache(qint64 maxBytes) : max_(maxBytes) {}

  const QPixmap* find(const QString& key);
  // A pixmap of that size in device pixels filled with the colour (transparent by default),
  // kept under the key; null when it is larger than the whole cache.
  QPixmap* add(const QString& key, const QSize& pixels, qreal ratio,
               const QColor& fill = Qt::transparent);
  // A smaller bound lets the oldest go at once.
  void setMaxBytes(qint64 bytes);
  qint64 maxBytes() const { return max_; }
  qint64 bytes() const { return bytes_; }
  int count() const { return int(index_.size()); }

 private:
  struct Entry {
    QString key;
    QPixmap pixmap;
    qint64 cost = 0;
  };
  // Lets the oldest go until `room` more bytes fit; a pixmap of `reuse` size is handed back.
  QPixmap makeRoom(qint64 room, const QSize& reuse);

  std::list<Entry> entries_;  // most recently used first
  QHash<QString, std::list<Entry>::iterator> index_;
  qint64 bytes_ = 0;
  qint64 max_;
};

}  // namespace corvane
