/*
 * Shows an item's picture through a process-wide cache of decoded images and one shared decoder.
 * The constructor turns the requested box into a device-pixel decode request and a cache key. A
 * cache hit, or a decode that finishes at once, is shown straight away; otherwise the decoder
 * calls back later. keep() stores each result that did not fail, and show() copies it into the
 * widget's state. sizeHint and paintEvent both read that state: decoding_, tooLarge_ and image_.
 */
#include "corvane/features/clipboard/presentation/widgets/cached_clipboard_image.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>
#include <string>

#include "corvane/core/theme/app_text_style.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/widgets/material_icons.h"

namespace corvane {

namespace {

// The side of the square shown for an image that could not be decoded, and half the default width
// of a too-large placeholder.
constexpr int kBrokenSide = 120;
// A picture too large to decode: one line, low enough for the details' shortest preview.
constexpr int kPlaceholderHeight = 48;
// The size of the picture glyph in the too-large placeholder, also used as its slot width when the
// line is laid out.
constexpr int kPlaceholderGlyph = 24;

// Keyed by the item's id and content hash, or by the path: an edited item is decoded again.
DecodedImageCache& imageCache() {
  // The budget is 64 × 1024 in kibibyte units, that is 64 MiB, shared by every widget because the
  // cache is a function-local static.
  static DecodedImageCache cache(64 * 1024, DecodedImageCache::Budget::kibibytes);
  return cache;
}

// One decoder for the process; its count backs CachedClipboardImage::decodeCount.
ItemImageDecoder& decoder() {
  static ItemImageDecoder decoder;
  return decoder;
}

// Kept unless it failed: a placeholder's size is kept too.
DecodedImage keep(const std::string& key, platform::BoundedImage image) {
  // A failed result is not stored, so the next widget with the same key tries to decode again.
  DecodedImage decoded = DecodedImage::of(std::move(image));
  if (!decoded.failed) imageCache().put(key, std::make_shared<DecodedImage>(decoded));
  return decoded;
}

}  // namespace

// Copies the item into a shared pointer so that a decode on the thread pool can hold it.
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
  // Layouts then take the size exactly as sizeHint gives it; show() fixes that size again whenever
  // the result changes.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  const ClipboardItem& item = *held;
  // Decoded at the size shown: the box it covers, or the width it is narrowed to.
  platform::ImageRequest request;
  // Without an application object the ratio is 1. Sides are rounded up, so 75 logical px at 1.25
  // gives ceil(93.75) = 94 device px.
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  const auto pixels = [ratio](int side) { return int(std::ceil(side * ratio)); };
  // Items decoded from bytes are keyed by id and content hash, so an edit gives a new key. File
  // items are keyed by path, which is just "file:" when there is none.
  std::string key = ItemImageDecoder::fromBytes(item) ? "item:" + item.id + ":" + item.contentHash
                                                      : "file:" + item.filePath.value_or("");
  // When both sides are given, the decode covers that box, and each box size gets its own entry:
  // 48×48 at ratio 2 adds "#96x96".
  if (width_ && height_) {
    request.fit = platform::ImageRequest::Fit::cover;
    request.box = QSize(pixels(*width_), pixels(*height_));
    key += "#" + std::to_string(request.box.width()) + "x" + std::to_string(request.box.height());
  } else if (maxWidth_ && !width_ && !height_) {
    request.fit = platform::ImageRequest::Fit::within;
    request.box = QSize(pixels(*maxWidth_), std::numeric_limits<int>::max() / 2);
    key += "@" + std::to_string(request.box.width());
  }
  if (auto hit = imageCache().find(key)) {
    show(*hit);
    return;
  }
  // The callback caches the result before checking self, so a widget destroyed mid-decode still
  // leaves its image for later widgets.
  QPointer<CachedClipboardImage> self(this);
  auto now = decoder().decode(held, item, request, [self, key](platform::BoundedImage image) {
    const DecodedImage decoded = keep(key, std::move(image));
    if (!self) return;
    self->decoding_ = false;
    self->show(decoded);
  });
  // A decode that returns at once is cached and shown here, without waiting for the callback.
  if (now) {
    show(keep(key, std::move(*now)));
    return;
  }
  // While pending, paintEvent draws only the tertiary fill, and sizeHint falls back to the 120 px
  // square or the given sides.
  decoding_ = true;
  setFixedSize(sizeHint());
}

int CachedClipboardImage::decodeCount() { return decoder().decodeCount(); }

// The dimensions text is kept only for the too-large placeholder. A call from the constructor
// emits decoded() before any slot can be connected, so decoding() shows whether the result is
// already in.
void CachedClipboardImage::show(const DecodedImage& image) {
  image_ = image.image;
  tooLarge_ = image.tooLarge;
  dimensions_ = image.tooLarge ? image.dimensions() : QString();
  setFixedSize(sizeHint());
  update();
  Q_EMIT decoded();
}

// Each given side wins on its own axis. A too-large image with only maxWidth 300 gets 300×48; with
// nothing given, it gets 240×48.
QSize CachedClipboardImage::sizeHint() const {
  // The placeholder of a picture too large takes the width it may have.
  if (tooLarge_)
    return {width_.value_or(maxWidth_.value_or(2 * kBrokenSide)),
            height_.value_or(kPlaceholderHeight)};
  // Narrowing keeps the aspect ratio with integer division: 800×600 with maxWidth 400 gives
  // 400×300.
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
  // A null image gets the tertiary fill. A pending one stops there, and a failed one adds the
  // broken-image glyph.
  if (image_.isNull()) {
    p.fillRect(rect(), c.tertiary);
    if (decoding_) return;
    p.setPen(c.onTertiary);
    p.setFont(material_icons::font(32));
    if (!tooLarge_) {
      p.drawText(rect(), Qt::AlignCenter, material_icons::glyph(material_icons::kBrokenImage));
      return;
    }
    // Too large to decode: a picture glyph and, on its right when there is room, its size.
    const QFont text = AppTextStyle::bodySmall().font();
    const int textWidth = QFontMetrics(text).horizontalAdvance(dimensions_);
    const QString glyph = material_icons::glyph(material_icons::kImage);
    p.setFont(material_icons::font(kPlaceholderGlyph));
    // The layout needs the glyph, an 8 px gap, the text and 16 px of margin. With text 60 px wide,
    // the width must be at least 108, or only the glyph is drawn, centred.
    if (width() < kPlaceholderGlyph + 8 + textWidth + 16) {
      p.drawText(rect(), Qt::AlignCenter, glyph);
      return;
    }
    // Centres the glyph, gap and text as one group: width 240 with text 60 gives left = (240 − 24
    // − 8 − 60) / 2 = 74.
    const int left = (width() - kPlaceholderGlyph - 8 - textWidth) / 2;
    p.drawText(QRect(left, 0, kPlaceholderGlyph, height()), Qt::AlignCenter, glyph);
    p.setFont(text);
    p.drawText(QRect(left + kPlaceholderGlyph + 8, 0, textWidth, height()),
               Qt::AlignLeft | Qt::AlignVCenter, dimensions_);
    return;
  }
  // Cover the box: scale to fill, centred, cut at the edges.
  const QSizeF scaled = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                      scaled.width(), scaled.height());
  p.drawImage(target, image_);
}

}  // namespace corvane
