#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "corvane/features/clipboard/presentation/widgets/item_image_decoder.h"

namespace corvane {

// An item's image from its bytes (preferred) or its file, decoded once per item (id and content
// hash) or path and kept in a small process-wide cache; drawn with 4 px rounded corners covering
// the box, or a box with a broken-image glyph when it cannot be decoded. Small in-memory images
// are decoded at once, larger ones and files on the thread pool (ItemImageDecoder: the job holds
// the item, so its bytes are not copied). An image wider than the width it is narrowed to is
// decoded and kept at that width only: a photo of many megapixels costs its full size only while it
// is decoded. UI thread only; decoded images come back queued to it.
class CachedClipboardImage : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::size_t kInlineDecodeBytes = ItemImageDecoder::kInlineBytes;

  // maxWidth: a decoded image wider than this (and without a given size) is scaled down to it.
  CachedClipboardImage(std::shared_ptr<const ClipboardItem> item, std::optional<int> imageHeight,
                       std::optional<int> imageWidth, QWidget* parent = nullptr,
                       std::optional<int> maxWidth = std::nullopt);
  CachedClipboardImage(const ClipboardItem& item, std::optional<int> imageHeight,
                       std::optional<int> imageWidth, QWidget* parent = nullptr,
                       std::optional<int> maxWidth = std::nullopt);

  bool decoding() const { return decoding_; }
  bool failed() const { return !decoding_ && image_.isNull(); }
  QSize imageSize() const { return image_.size(); }
  QSize sizeHint() const override;
  // Decodings done so far in the process (tests).
  static int decodeCount();

 Q_SIGNALS:
  void decoded();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void show(QImage image);

  QImage image_;
  bool decoding_ = false;
  std::optional<int> height_, width_, maxWidth_;
};

}  // namespace corvane
