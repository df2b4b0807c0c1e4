#include "corvane/features/clipboard/presentation/widgets/clipboard_image_cache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

#include "corvane/features/clipboard/domain/entities/clipboard_item_helper.h"

namespace corvane {

namespace {

QImage coverCrop(const QImage& image, int side) {
  if (image.isNull()) return {};
  const QImage scaled =
      image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  const QImage cropped =
      scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
  return cropped.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

ClipboardImageCache::ClipboardImageCache(int side, std::size_t capacity, QObject* parent)
    : QObject(parent), side_(side), entries_(capacity) {}

ClipboardImageCache::~ClipboardImageCache() = default;

bool ClipboardImageCache::hasImage(const ClipboardItem& item) {
  return ClipboardItemHelper::showsImage(item);
}

QImage ClipboardImageCache::decodeThumbnail(const QByteArray& bytes, const QString& filePath,
                                            int side) {
  QImageReader reader;
  QBuffer buffer;
  if (!bytes.isNull()) {
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
  } else {
    reader.setFileName(filePath);
  }
  reader.setAutoTransform(true);
  // Formats that can decode at a smaller size (JPEG) do so: only the thumbnail is kept.
  const QSize full = reader.size();
  if (full.isValid() && full.width() > 4 * side && full.height() > 4 * side &&
      reader.supportsOption(QImageIOHandler::ScaledSize)) {
    reader.setScaledSize(full.scaled(2 * side, 2 * side, Qt::KeepAspectRatioByExpanding));
  }
  return coverCrop(reader.read(), side);
}

ClipboardImageCache::Thumbnail ClipboardImageCache::thumbnail(const ClipboardItemList& items,
                                                              const ClipboardItem& item) {
  if (auto known = entries_.get(item.id); known && known->version == item.contentHash)
    return *known->thumbnail;
  if (!hasImage(item)) return Thumbnail{{}, true};
  // Shown from the snapshot without its bytes: a blank picture until the stored item replaces it.
  if (item.partial) return Thumbnail{};

  auto result = std::make_shared<Thumbnail>();
  const bool inMemory = item.type == ClipboardItemType::image;
  const std::size_t byteCount = inMemory ? item.imageBytes->size() : 0;
  ++decodes_;
  if (inMemory && byteCount <= kInlineDecodeBytes) {
    const auto& bytes = *item.imageBytes;
    result->image = decodeThumbnail(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())),
        QString(), side_);
    result->failed = result->image.isNull();
    entries_.put(item.id, Entry{item.contentHash, result});
    return *result;
  }
  entries_.put(item.id, Entry{item.contentHash, result});

  // The job holds the list, so the item's bytes stay valid without a copy; the answer comes back
  // on this object's thread and is dropped when the cache is gone.
  const ClipboardItem* source = &item;
  ClipboardItemList keep = items;
  std::weak_ptr<Alive> alive = alive_;
  QPointer<ClipboardImageCache> self(this);
  const QString id = QString::fromStdString(item.id);
  const int side = side_;
  QThreadPool::globalInstance()->start([keep, source, inMemory, side, result, alive, self, id]() {
    QImage image;
    if (inMemory) {
      const auto& bytes = *source->imageBytes;
      image = decodeThumbnail(
          QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())),
          QString(), side);
    } else {
      image = decodeThumbnail(QByteArray(), QString::fromStdString(*source->filePath), side);
    }
    if (alive.expired()) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, alive, result, image, id]() {
          if (alive.expired() || !self) return;
          // Shared with the entry, which shows it from now on.
          result->image = image;
          result->failed = image.isNull();
          Q_EMIT self->thumbnailReady(id);
        },
        Qt::QueuedConnection);
  });
  return *result;
}

}  // namespace corvane
