#pragma once

#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

namespace corvane {

// The application's own images, drawn as SVG in assets/ and rendered to PNG
// at build time into the library's resources; a path names the PNG
// ("assets/icons/icon.png").
class AssetGenImage {
 public:
  explicit AssetGenImage(QString path) : path_(std::move(path)) {}

  const QString& path() const { return path_; }
  const QSet<QString>& flavors() const {
    static const QSet<QString> none;
    return none;
  }
  // The picture, scaled smoothly when a size is given.
  QPixmap pixmap(QSize size = {}) const;
  // An image view of the asset.
  QLabel* image(QSize size = {}, QWidget* parent = nullptr) const;

 private:
  QString path_;
};

// The picture of an asset by its path; null for an unknown path.
QPixmap assetPixmap(const QString& path);

struct Assets {
  struct Icons {
    AssetGenImage icon{QStringLiteral("assets/icons/icon.png")};
    AssetGenImage iconWhite{QStringLiteral("assets/icons/icon_white.png")};
  };
  static const Icons& icons();
};

}  // namespace corvane
