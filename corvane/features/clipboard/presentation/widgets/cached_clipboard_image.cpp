#include "corvane/features/clipboard/presentation/widgets/cached_clipboard_image.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <string>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/widgets/material_icons.h"

namespace corvane {

namespace {

constexpr int kBrokenSide = 120;

// Keyed by the item's id and content hash, or by the path: an edited item is decoded again.
DecodedImageCache& imageCache() {
  static DecodedImageCache cache(64 * 1024, DecodedImageCache::Budget::kibibytes);
  return cache;
}

ItemImageDecoder& decoder() {
  static ItemImageDecoder decoder;
  return decoder;
}

// Decoded at most `width` device pixels wide (none: at its own size); the whole picture is held
// only inside the reader.
ItemImageDecoder::Read readNarrowed(std::optional<int> width) {
  return [width](QImageReader& reader) {
    const QSize full = reader.size();
    if (width && full.isValid() && full.width() > *width)
      reader.setScaledSize(full.scaled(*width, full.height(), Qt::KeepAspectRatio));
    return reader.read();
  };
}

void keep(const std::string& key, const QImage& image) {
  if (!image.isNull()) imageCache().put(key, std::make_shared<DecodedImage>(DecodedImage{image}));
}

}  // namespace

CachedClipboardImage::CachedClipboardImage(const ClipboardItem& item,
                                           std::optional<int> imageHeight,
                                           std::optional<int> imageWidth, QWidget* parent,
                                           std::optional<int> maxWidth)
    : CachedClipboardImage(std::make_shared<const ClipboardItem>(item), imageHeight, imageWidth,
                           parent, maxWidth) {}

CachedClipboardImage::CachedClipboardImage(std::shared_ptr<const ClipboardItem> held,
                                           std::optional<int> imageHeight,
                                           std::optional<int> imageWidth, QWidget* parent,
                                           std::optional<int> maxWidth)
    : QWidget(parent), height_(imageHeight), width_(imageWidth), maxWidth_(maxWidth) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  const ClipboardItem& item = *held;
  // Narrowed without a size of its own: only that width is decoded and kept.
  std::optional<int> decodeWidth;
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  if (maxWidth_ && !width_ && !height_) decodeWidth = int(std::ceil(*maxWidth_ * ratio));
  std::string key = ItemImageDecoder::fromBytes(item) ? "item:" + item.id + ":" + item.contentHash
                                                      : "file:" + item.filePath.value_or("");
  if (decodeWidth) key += "@" + std::to_string(*decodeWidth);
  if (auto hit = imageCache().find(key)) {
    show(hit->image);
    return;
  }
  QPointer<CachedClipboardImage> self(this);
  const auto now =
      decoder().decode(held, item, readNarrowed(decodeWidth), [self, key](QImage image) {
        keep(key, image);
        if (!self) return;
        self->decoding_ = false;
        self->show(std::move(image));
      });
  if (now) {
    keep(key, *now);
    show(*now);
    return;
  }
  decoding_ = true;
  setFixedSize(sizeHint());
}

int CachedClipboardImage::decodeCount() { return decoder().decodeCount(); }

void CachedClipboardImage::show(QImage image) {
  image_ = std::move(image);
  setFixedSize(sizeHint());
  update();
  Q_EMIT decoded();
}

QSize CachedClipboardImage::sizeHint() const {
  QSize own = image_.isNull() ? QSize(kBrokenSide, kBrokenSide) : image_.size();
  if (!width_ && maxWidth_ && own.width() > *maxWidth_)
    own = QSize(*maxWidth_, own.height() * *maxWidth_ / own.width());
  return {width_.value_or(own.width()), height_.value_or(own.height())};
}

void CachedClipboardImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 4, 4);
  p.setClipPath(clip);
  const auto& c = currentTheme().colors;
  if (image_.isNull()) {
    p.fillRect(rect(), c.tertiary);
    if (decoding_) return;
    p.setFont(material_icons::font(32));
    p.setPen(c.onTertiary);
    p.drawText(rect(), Qt::AlignCenter, material_icons::glyph(material_icons::kBrokenImage));
    return;
  }
  // Cover the box: scale to fill, centred, cut at the edges.
  const QSizeF scaled = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                      scaled.width(), scaled.height());
  p.drawImage(target, image_);
}

}  // namespace corvane
