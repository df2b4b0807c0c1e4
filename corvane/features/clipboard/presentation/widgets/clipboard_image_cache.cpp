#include "corvane/features/clipboard/presentation/widgets/clipboard_image_cache.h"

#include <QImageReader>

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

ItemImageDecoder::Read readThumbnail(int side) {
  return [side](QImageReader& reader) {
    reader.setAutoTransform(true);
    // Formats that can decode at a smaller size (JPEG) do so: only the thumbnail is kept.
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 4 * side && full.height() > 4 * side &&
        reader.supportsOption(QImageIOHandler::ScaledSize)) {
      reader.setScaledSize(full.scaled(2 * side, 2 * side, Qt::KeepAspectRatioByExpanding));
    }
    return coverCrop(reader.read(), side);
  };
}

}  // namespace

ClipboardImageCache::ClipboardImageCache(int side, std::size_t capacity, QObject* parent)
    : QObject(parent), side_(side), entries_(capacity, DecodedImageCache::Budget::entries) {}

ClipboardImageCache::~ClipboardImageCache() = default;

bool ClipboardImageCache::hasImage(const ClipboardItem& item) {
  return ClipboardItemHelper::showsImage(item);
}

QImage ClipboardImageCache::decodeThumbnail(const QByteArray& bytes, const QString& filePath,
                                            int side) {
  return ItemImageDecoder::read(bytes, filePath, readThumbnail(side));
}

ClipboardImageCache::Thumbnail ClipboardImageCache::thumbnail(const ClipboardItemList& items,
                                                              const ClipboardItem& item) {
  if (auto known = entries_.find(item.id, item.contentHash)) return *known;
  if (!hasImage(item)) return Thumbnail{{}, true};
  // Shown from the snapshot without its bytes: a blank picture until the stored item replaces it.
  if (item.partial) return Thumbnail{};

  // Shared with the entry, which shows it once a decoding on the pool ends.
  auto result = std::make_shared<Thumbnail>();
  entries_.put(item.id, result, item.contentHash);
  const QString id = QString::fromStdString(item.id);
  // The job holds the list, so the item's bytes stay valid without a copy.
  const auto now =
      decoder_.decode(items, item, readThumbnail(side_), [this, result, id](QImage image) {
        result->image = std::move(image);
        result->failed = result->image.isNull();
        Q_EMIT thumbnailReady(id);
      });
  if (now) {
    result->image = *now;
    result->failed = now->isNull();
  }
  return *result;
}

}  // namespace corvane
