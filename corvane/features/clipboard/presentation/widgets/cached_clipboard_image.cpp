#include "corvane/features/clipboard/presentation/widgets/cached_clipboard_image.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/widgets/material_icons.h"

namespace corvane {

namespace {

constexpr char16_t kBrokenImage = 0xe3ad;
constexpr int kBrokenSide = 120;
int decodes = 0;

// Keyed by the byte buffer's address and size, or by the path: the same buffer is decoded once.
QCache<QString, QImage>& imageCache() {
  static QCache<QString, QImage> cache(64 * 1024);  // in KB
  return cache;
}

QImage decodeCached(const foundation::Bytes* bytes, const QString& path) {
  const QString key =
      bytes && !bytes->empty()
          ? QString("mem:%1:%2").arg(quintptr(bytes->data())).arg(qulonglong(bytes->size()))
          : "file:" + path;
  if (QImage* hit = imageCache().object(key)) return *hit;
  QImage image;
  ++decodes;
  if (bytes && !bytes->empty())
    image.loadFromData(bytes->data(), int(bytes->size()));
  else if (!path.isEmpty())
    image.load(path);
  if (!image.isNull())
    imageCache().insert(key, new QImage(image), std::max(1, int(image.sizeInBytes() / 1024)));
  return image;
}

}  // namespace

CachedClipboardImage::CachedClipboardImage(const foundation::Bytes* bytes, const QString& filePath,
                                           std::optional<int> imageHeight,
                                           std::optional<int> imageWidth, QWidget* parent)
    : QWidget(parent), height_(imageHeight), width_(imageWidth) {
  image_ = decodeCached(bytes, filePath);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(sizeHint());
}

int CachedClipboardImage::decodeCount() { return decodes; }

QSize CachedClipboardImage::sizeHint() const {
  const QSize own = image_.isNull() ? QSize(kBrokenSide, kBrokenSide) : image_.size();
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
    p.setFont(material_icons::font(32));
    p.setPen(c.onTertiary);
    p.drawText(rect(), Qt::AlignCenter, material_icons::glyph(kBrokenImage));
    return;
  }
  // Cover the box: scale to fill, centred, cut at the edges.
  const QSizeF scaled = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                      scaled.width(), scaled.height());
  p.drawImage(target, image_);
}

}  // namespace corvane
