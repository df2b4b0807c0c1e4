#include "corvane/features/clipboard/presentation/widgets/clipboard_image_cache.h"

#include "corvane/features/clipboard/domain/entities/clipboard_item_helper.h"

namespace corvane {

namespace {

// Cut to the box's shape from the middle, turned as the photo says; only the thumbnail is kept.
platform::ImageRequest thumbnailRequest(int side) {
  platform::ImageRequest request;
  request.fit = platform::ImageRequest::Fit::cover;
  request.box = QSize(side, side);
  request.autoTransform = true;
  return request;
}

void keep(ClipboardImageCache::Thumbnail& thumbnail, platform::BoundedImage image) {
  thumbnail = DecodedImage::of(std::move(image));
  if (!thumbnail.image.isNull())
    thumbnail.image = thumbnail.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
  Thumbnail thumbnail;
  keep(thumbnail, platform::readImage({bytes, filePath}, thumbnailRequest(side)));
  return thumbnail.image;
}

ClipboardImageCache::Thumbnail ClipboardImageCache::thumbnail(const ClipboardItemList& items,
                                                              const ClipboardItem& item) {
  if (auto known = entries_.find(item.id, item.contentHash)) return *known;
  if (!hasImage(item)) {
    Thumbnail none;
    none.failed = true;
    return none;
  }
  // Shown from the snapshot without its bytes: a blank picture until the stored item replaces it.
  if (item.partial) return Thumbnail{};

  // Shared with the entry, which shows it once a decoding on the pool ends.
  auto result = std::make_shared<Thumbnail>();
  entries_.put(item.id, result, item.contentHash);
  const QString id = QString::fromStdString(item.id);
  // The job holds the list, so the item's bytes stay valid without a copy.
  auto now = decoder_.decode(items, item, thumbnailRequest(side_),
                             [this, result, id](platform::BoundedImage image) {
                               keep(*result, std::move(image));
                               Q_EMIT thumbnailReady(id);
                             });
  if (now) keep(*result, std::move(*now));
  return *result;
}

}  // namespace corvane
