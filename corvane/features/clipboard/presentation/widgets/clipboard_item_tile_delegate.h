#pragma once

#include <QAbstractItemDelegate>
#include <QCache>
#include <QFont>
#include <QPixmap>
#include <QStaticText>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "corvane/core/theme/app_theme.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_image_cache.h"
#include "corvane/features/clipboard/presentation/widgets/line_cutter.h"
#include "corvane/features/clipboard/presentation/widgets/sprite_cache.h"
#include "corvane/features/clipboard/presentation/widgets/tile_texts.h"
#include "foundation/async/clock.h"

namespace corvane {

class ClipboardHistoryModel;

// Paints the rows of ClipboardHistoryModel: section headers and item tiles (type icon,
// one-line preview or thumbnail, type badge, time since last use), so a long history costs
// no widget per row. Colours come from the theme current at each paint. UI thread.
class ClipboardItemTileDelegate : public QAbstractItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kPaddingH = 16;
  static constexpr int kPaddingV = 12;
  static constexpr int kRowGap = 12;  // below every row
  static constexpr int kRadius = 14;
  static constexpr double kBorder = 0.85;
  static constexpr int kSpacing = 12;
  static constexpr int kGlyph = 20;
  static constexpr int kThumbnail = 30;
  static constexpr int kTimeBox = 110;

  explicit ClipboardItemTileDelegate(std::shared_ptr<foundation::Clock> clock,
                                     TileTexts texts = TileTexts::defaults(),
                                     QObject* parent = nullptr);

  void setTexts(TileTexts texts) {
    texts_ = std::move(texts);
    itemTexts_.clear();  // worked out by the texts before
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // What the row shows, as a name: rows of equal keys and sizes are painted alike, so a list
  // can move the pixels of a row it painted instead of painting it again.
  QString rowKey(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  // The key of the row painted last (on the theme's window background).
  const QString& paintedKey() const { return paintedKey_; }

  static int headerHeight();
  static int itemHeight(bool withThumbnail);

 private:
  void paintHeader(QPainter* p, const QStyleOptionViewItem& option, bool pinned) const;
  // What an item's row shows.
  struct Tile {
    bool hovered = false;
    QColor fill, glyphColor;
    QString glyph, time, badge, preview;
    std::optional<std::pair<QString, QColor>> hoverBadge;
    bool image = false;
    ClipboardImageCache::Thumbnail thumbnail;
  };
  static QString headerTitle(bool pinned);
  static QString headerKey(const ColorScheme& c, const QString& title);
  Tile tileOf(const QStyleOptionViewItem& option, const ClipboardHistoryModel& model,
              int row) const;
  QString tileKey(const Tile& tile, const ColorScheme& c) const;
  void paintItem(QPainter* p, const QStyleOptionViewItem& option,
                 const ClipboardHistoryModel& model, int row) const;
  // What a text row shows of its item alone, worked out once per item: a capture paints every
  // row on screen again.
  struct ItemTexts {
    std::weak_ptr<const ClipboardItem> item;  // alive: the address is still this item's
    QString badge, preview;
    bool detecting = false;  // whether the item is code is not known yet
  };
  const ItemTexts& itemTexts(const ItemList::Shared& item) const;
  bool detectingCode(const ItemList::Shared& item) const;
  // The theme colours' part of a row's key.
  const QString& colourKey(const ColorScheme& c) const;
  void paintTile(QPainter* p, const QRect& rect, const Tile& tile) const;
  // Draws the pill right-aligned to `right` and returns its left edge.
  int paintBadge(QPainter* p, int right, int centreY, const QString& label,
                 const QColor& color) const;
  // A capture moves every row on screen by one and paints them all again with the same texts
  // and boxes: each line is shaped (and elided to `width`, when given) once, and each box is
  // drawn once per size and colour, then reused by the next paints.
  const QStaticText& shaped(const QString& text, const QFont& font, int width = -1) const;
  int advance(const QString& text, const QFont& font) const;
  // The longest start of the text that fits the width, ending in an ellipsis when cut.
  QString cut(const QString& text, const QFont& font, int width) const;
  void drawShaped(QPainter* p, const QRectF& box, Qt::Alignment align, const QString& text,
                  const QFont& font, int width = -1) const;
  void drawSprite(QPainter* p, const QRectF& box, const QString& key,
                  const std::function<void(QPainter&, const QRectF&)>& draw) const {
    drawSprite(p, box, key, draw, sprites_);
  }
  // A row, drawn on the list's background and copied over what is there: the list paints no
  // background under its rows.
  void drawRow(QPainter* p, const QRect& row, const QColor& background, const QString& key,
               const std::function<void(QPainter&, const QRectF&)>& draw) const {
    drawSprite(p, QRectF(row), key, draw, rows_, &background);
  }
  void drawSprite(QPainter* p, const QRectF& box, const QString& key,
                  const std::function<void(QPainter&, const QRectF&)>& draw, SpriteCache& cache,
                  const QColor* background = nullptr) const;

  std::shared_ptr<foundation::Clock> clock_;
  TileTexts texts_;
  QFont previewFont_, timeFont_, badgeFont_, headerFont_, glyphFont_, brokenFont_;
  mutable QCache<QString, QStaticText> shaped_{512};
  mutable QCache<QString, int> advances_{256};
  // By the delegate's own fonts.
  mutable std::unordered_map<const QFont*, LineCutter> cutters_;
  mutable SpriteCache sprites_{4 << 20};
  // The rows on screen, and as many again: sized to the list at each paint.
  mutable SpriteCache rows_{kMinRowBytes};
  static constexpr qint64 kMinRowBytes = 2 << 20;
  mutable std::unordered_map<const ClipboardItem*, ItemTexts> itemTexts_;
  mutable std::array<QRgb, 5> colourKeyOf_{};
  mutable QString colourKey_;
  mutable QString paintedKey_;
};

}  // namespace corvane
