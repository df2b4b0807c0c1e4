/*
 * Loads pictures from the Qt resources by prefixing ":/" to the asset path, and builds scaled
 * pixmaps or centred labels from them.
 */
#include "corvane/core/widgets/assets.h"

#include <QLabel>

namespace corvane {

QPixmap assetPixmap(const QString& path) { return QPixmap(QStringLiteral(":/") + path); }

QPixmap AssetGenImage::pixmap(QSize size) const {
  QPixmap p = assetPixmap(path_);
  // A missing asset or an invalid (default) size returns the picture as loaded, unscaled.
  if (p.isNull() || !size.isValid()) return p;
  return p.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QLabel* AssetGenImage::image(QSize size, QWidget* parent) const {
  auto* label = new QLabel(parent);
  label->setPixmap(pixmap(size));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

const Assets::Icons& Assets::icons() {
  // Built once, on the first call, and shared by every caller after that.
  static const Icons icons;
  return icons;
}

}  // namespace corvane
