/*
 * Keeps filled pixmaps in a list ordered newest first, with a hash from key to list position,
 * counting 4 bytes per pixel against max_. find moves a hit to the front; add replaces an existing
 * key, evicts the oldest until the new one fits and reuses an evicted pixmap of the same size
 * instead of allocating. setMaxBytes evicts down to a new limit.
 */
#include "corvane/features/clipboard/presentation/widgets/sprite_cache.h"

namespace corvane {

namespace {
// Widened to qint64 before multiplying so large sizes do not overflow int; 100 x 50 pixels cost
// 20000 bytes.
qint64 costOf(const QSize& pixels) { return qint64(pixels.width()) * pixels.height() * 4; }
}  // namespace

const QPixmap* SpriteCache::find(const QString& key) {
  const auto at = index_.constFind(key);
  if (at == index_.constEnd()) return nullptr;
  // splice keeps list iterators valid, so the index needs no update.
  entries_.splice(entries_.begin(), entries_, *at);
  return &entries_.front().pixmap;
}

QPixmap* SpriteCache::add(const QString& key, const QSize& pixels, qreal ratio,
                          const QColor& fill) {
  const qint64 cost = costOf(pixels);
  // A pixmap costing more than the whole budget, or an empty size, is not cached and gets nullptr.
  if (cost > max_ || pixels.isEmpty()) return nullptr;
  if (const auto at = index_.constFind(key); at != index_.constEnd()) {
    bytes_ -= (*at)->cost;
    entries_.erase(*at);
    index_.erase(at);
  }
  QPixmap pixmap = makeRoom(cost, pixels);
  // A new pixmap is allocated only when no evicted one had this size.
  if (pixmap.isNull()) pixmap = QPixmap(pixels);
  pixmap.setDevicePixelRatio(ratio);
  // The fill also clears whatever a reused pixmap held.
  pixmap.fill(fill);
  entries_.push_front(Entry{key, std::move(pixmap), cost});
  index_.insert(key, entries_.begin());
  bytes_ += cost;
  return &entries_.front().pixmap;
}

void SpriteCache::setMaxBytes(qint64 bytes) {
  max_ = bytes;
  makeRoom(0, {});
}

QPixmap SpriteCache::makeRoom(qint64 room, const QSize& reuse) {
  QPixmap kept;
  while (!entries_.empty() && bytes_ + room > max_) {
    Entry& oldest = entries_.back();
    // Only the first evicted pixmap of the wanted size is kept; the others are freed.
    if (kept.isNull() && !reuse.isEmpty() && oldest.pixmap.size() == reuse)
      kept = std::move(oldest.pixmap);
    bytes_ -= oldest.cost;
    index_.remove(oldest.key);
    entries_.pop_back();
  }
  return kept;
}

}  // namespace corvane
