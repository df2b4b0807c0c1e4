#include "corvane/features/clipboard/presentation/widgets/cached_clipboard_image.h"

#include <QCache>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <atomic>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/widgets/material_icons.h"

namespace corvane {

namespace {

constexpr int kBrokenSide = 120;
std::atomic<int> decodes{0};

// Keyed by the item's id and content hash, or by the path: an edited item is decoded again.
QCache<QString, QImage>& imageCache() {
  static QCache<QString, QImage> cache(64 * 1024);  // in KB
  return cache;
}

QImage decode(const QByteArray& bytes, const QString& path) {
  ++decodes;
  QImage image;
  if (!bytes.isEmpty())
    image.loadFromData(bytes);
  else if (!path.isEmpty())
    image.load(path);
  return image;
}

}  // namespace

CachedClipboardImage::CachedClipboardImage(const ClipboardItem& item,
                                           std::optional<int> imageHeight,
                                           std::optional<int> imageWidth, QWidget* parent,
                                           std::optional<int> maxWidth)
    : QWidget(parent), height_(imageHeight), width_(imageWidth), maxWidth_(maxWidth) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  const foundation::Bytes* bytes = item.imageBytes ? &*item.imageBytes : nullptr;
  const bool fromBytes = bytes && !bytes->empty();
  const QString filePath =
      fromBytes ? QString() : QString::fromStdString(item.filePath.value_or(""));
  const QString key = fromBytes ? QString::fromStdString("item:" + item.id + ":" + item.contentHash)
                                : "file:" + filePath;
  if (QImage* hit = imageCache().object(key)) {
    show(*hit);
    return;
  }
  const auto* raw = fromBytes ? reinterpret_cast<const char*>(bytes->data()) : nullptr;
  if (fromBytes && bytes->size() <= kInlineDecodeBytes) {
    // Decoded before returning, so the item's bytes are read in place.
    QImage image = decode(QByteArray::fromRawData(raw, int(bytes->size())), {});
    if (!image.isNull())
      imageCache().insert(key, new QImage(image), std::max(1, int(image.sizeInBytes() / 1024)));
    show(image);
    return;
  }
  // The job may outlive the item (a panel reuses its copy for the next one): it gets its own bytes.
  const QByteArray data = fromBytes ? QByteArray(raw, int(bytes->size())) : QByteArray();
  decoding_ = true;
  setFixedSize(sizeHint());
  QPointer<CachedClipboardImage> self(this);
  QThreadPool::globalInstance()->start([self, data, filePath, key] {
    QImage image = decode(data, filePath);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, image, key] {
          if (!image.isNull())
            imageCache().insert(key, new QImage(image),
                                std::max(1, int(image.sizeInBytes() / 1024)));
          if (!self) return;
          self->decoding_ = false;
          self->show(image);
        },
        Qt::QueuedConnection);
  });
}

int CachedClipboardImage::decodeCount() { return decodes; }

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
