/*
 * Builds the small label showing an application's icon, or an apps glyph when it has none, and
 * decodes icon bytes into a square pixmap. getIconWidget stores the first icon bytes seen per
 * bundle id in a process-wide map and draws those through appIconPixmap.
 */
#include "corvane/core/platform/source_app/source_app_helper.h"

#include <QLabel>
#include <QPixmap>
#include <map>

#include "corvane/core/widgets/material_icons.h"
#include "platform/image/bounded_image.h"

namespace corvane {

namespace {

// Never cleared: an application's icon does not flicker when a later
// capture brings a different one.
std::map<std::string, foundation::Bytes>& iconMemory() {
  static std::map<std::string, foundation::Bytes> icons;
  return icons;
}

constexpr int kIconSide = 18;
constexpr double kIconScale = 1.2;

}  // namespace

QWidget* getIconWidget(const SourceApp& app, const QColor& onSurfaceVariant, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  if (!app.icon) {
    label->setFont(material_icons::font(20));
    label->setText(material_icons::glyph(material_icons::kApps));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, onSurfaceVariant);
    label->setPalette(palette);
    label->setFixedSize(20, 20);
    return label;
  }
  auto& memory = iconMemory();
  auto it = memory.find(app.bundleId);
  // Only an unseen bundle id stores its bytes; later icons for it are ignored.
  if (it == memory.end()) it = memory.emplace(app.bundleId, *app.icon).first;
  // 18 × 1.2 = 21.6, rounded to 22, the side of both the pixmap and the label.
  const int side = qRound(kIconSide * kIconScale);
  const QPixmap pixmap = appIconPixmap(it->second, side);
  // An icon that fails to decode leaves an empty label of the same fixed size.
  if (!pixmap.isNull()) label->setPixmap(pixmap);
  label->setFixedSize(side, side);
  return label;
}

QPixmap appIconPixmap(const foundation::Bytes& icon, int side) {
  // fromRawData does not copy, so these bytes borrow icon's storage and must not outlive this
  // call.
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(icon.data()), int(icon.size()));
  platform::ImageRequest request;
  request.fit = platform::ImageRequest::Fit::within;
  request.box = QSize(side, side);
  const platform::BoundedImage image = platform::readImage({bytes, {}}, request);
  if (!image.decoded()) return {};
  // A smaller icon is drawn larger, as large as the others.
  return QPixmap::fromImage(image.image)
      .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace corvane
