#include "corvane/features/clipboard/presentation/widgets/cached_clipboard_image.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <atomic>
#include <cmath>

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

// Decoded at most `width` device pixels wide (none: at its own size); the whole picture is held
// only inside the reader.
QImage decode(const QByteArray& bytes, const QString& path, std::optional<int> width) {
  ++decodes;
  QBuffer buffer;
  QImageReader reader;
  if (!bytes.isEmpty()) {
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
  } else if (!path.isEmpty()) {
    reader.setFileName(path);
  } else {
    return {};
  }
  const QSize full = reader.size();
  if (width && full.isValid() && full.width() > *width)
    reader.setScaledSize(full.scaled(*width, full.height(), Qt::KeepAspectRatio));
  return reader.read();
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
  const foundation::Bytes* bytes = item.imageBytes ? &*item.imageBytes : nullptr;
  const bool fromBytes = bytes && !bytes->empty();
  const QString filePath =
      fromBytes ? QString() : QString::fromStdString(item.filePath.value_or(""));
  // Narrowed without a size of its own: only that width is decoded and kept.
  std::optional<int> decodeWidth;
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  if (maxWidth_ && !width_ && !height_) decodeWidth = int(std::ceil(*maxWidth_ * ratio));
  QString key = fromBytes ? QString::fromStdString("item:" + item.id + ":" + item.contentHash)
                          : "file:" + filePath;
  if (decodeWidth) key += "@" + QString::number(*decodeWidth);
  if (QImage* hit = imageCache().object(key)) {
    show(*hit);
    return;
  }
  const auto* raw = fromBytes ? reinterpret_cast<const char*>(bytes->data()) : nullptr;
  if (fromBytes && bytes->size() <= kInlineDecodeBytes) {
    // Decoded before returning, so the item's bytes are read in place.
    QImage image = decode(QByteArray::fromRawData(raw, int(bytes->size())), {}, decodeWidth);
    if (!image.isNull())
      imageCache().insert(key, new QImage(image), std::max(1, int(image.sizeInBytes() / 1024)));
    show(image);
    return;
  }
  decoding_ = true;
  setFixedSize(sizeHint());
  QPointer<CachedClipboardImage> self(this);
  // The job holds the item, so its bytes stay valid without a copy.
  QThreadPool::globalInstance()->start([self, held, fromBytes, filePath, key, decodeWidth] {
    const foundation::Bytes* bytes = fromBytes ? &*held->imageBytes : nullptr;
    const QByteArray data =
        bytes ? QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                        int(bytes->size()))
              : QByteArray();
    QImage image = decode(data, filePath, decodeWidth);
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
