#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <memory>
#include <string>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "corvane/features/clipboard/presentation/widgets/item_image_decoder.h"

namespace corvane {

// Thumbnails of image items and image files, decoded once per item id at their first request
// and kept (least recently used dropped past the capacity). Only the thumbnail's size is
// decoded, within the decoding budget: a picture beyond it is kept as its size, for a
// placeholder. Small in-memory images are decoded at once; large ones and files on the thread
// pool (ItemImageDecoder, a few at a time), announced by thumbnailReady. UI thread only.
class ClipboardImageCache : public QObject {
  Q_OBJECT
 public:
  // Above this many bytes an in-memory image is decoded off the UI thread.
  static constexpr std::size_t kInlineDecodeBytes = ItemImageDecoder::kInlineBytes;

  using Thumbnail = DecodedImage;

  // side: the thumbnail's box in device pixels; the image is scaled to cover it.
  explicit ClipboardImageCache(int side, std::size_t capacity = 2000, QObject* parent = nullptr);
  ~ClipboardImageCache() override;

  // The item's thumbnail, starting its decoding when it is not known yet. items holds the item
  // (kept alive while a decoding runs, so the bytes are never copied).
  Thumbnail thumbnail(const ClipboardItemList& items, const ClipboardItem& item);
  // Whether the item has an image to show: image bytes, or an image file's path.
  static bool hasImage(const ClipboardItem& item);

  int side() const { return side_; }
  // How many decodings ran (for tests and benchmarks).
  int decodeCount() const { return decoder_.decodeCount(); }
  std::size_t size() const { return entries_.size(); }

  // Decodes to cover a side x side box, centred; a null image when it fails or is too large.
  static QImage decodeThumbnail(const QByteArray& bytes, const QString& filePath, int side);

 Q_SIGNALS:
  void thumbnailReady(const QString& itemId);

 private:
  int side_;
  // By item id, versioned by the content hash.
  DecodedImageCache entries_;
  ItemImageDecoder decoder_;
};

}  // namespace corvane
