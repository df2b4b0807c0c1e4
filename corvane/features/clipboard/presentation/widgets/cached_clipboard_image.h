#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "foundation/bytes/bytes.h"

namespace corvane {

// An image from bytes (preferred) or a file, decoded once per byte buffer or path and kept in
// a small process-wide cache; drawn with 4 px rounded corners covering the box, or a box with
// a broken-image glyph when it cannot be decoded. The bytes must outlive the view.
class CachedClipboardImage : public QWidget {
  Q_OBJECT
 public:
  CachedClipboardImage(const foundation::Bytes* bytes, const QString& filePath,
                       std::optional<int> imageHeight, std::optional<int> imageWidth,
                       QWidget* parent = nullptr);

  bool failed() const { return image_.isNull(); }
  QSize imageSize() const { return image_.size(); }
  QSize sizeHint() const override;
  // Decodings done so far in the process (tests).
  static int decodeCount();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage image_;
  std::optional<int> height_, width_;
};

}  // namespace corvane
