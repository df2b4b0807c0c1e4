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
// the box, a box with a broken-image glyph when it cannot be decoded, or one with a picture glyph
// and the picture's size when it is beyond the decoding budget. Small in-memory images are
// decoded at once, larger ones and files on the thread pool (ItemImageDecoder: the job holds the
// item, so its bytes are not copied). Only the size shown is decoded and kept: the box it covers,
// or the width it is narrowed to. UI thread only; decoded images come back queued to it.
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
  bool failed() const { return !decoding_ && image_.isNull() && !tooLarge_; }
  bool tooLarge() const { return tooLarge_; }
  QSize imageSize() const { return image_.size(); }
  QSize sizeHint() const override;
  // Decodings done so far in the process (tests).
  static int decodeCount();

 Q_SIGNALS:
  void decoded();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void show(const DecodedImage& image);

  QImage image_;
  bool decoding_ = false;
  bool tooLarge_ = false;
  QString dimensions_;
  std::optional<int> height_, width_, maxWidth_;
};

}  // namespace corvane
