/*
 * Paints every row of the clipboard history list from the model's entry at that row. A header gets
 * an upper-case title and a rule. An item gets a bordered tile with a type glyph, a time, badges,
 * and either one text line or a thumbnail. Each row is first reduced to a key string built from
 * everything it shows (headerKey, or tileOf then tileKey). drawRow paints the row once into a
 * pixmap in rows_ under that key and copies it on later paints, and paintedKey_ keeps the last
 * key. Smaller pieces are cached the same way: shaped lines, text widths, per-font LineCutters,
 * badge and frame sprites, and per-item texts.
 */
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_tile_delegate.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "corvane/core/theme/color_ext.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_badge.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"

namespace corvane {

namespace {

// Space above the header's text line. With kHeaderBelow and the style's line height it gives
// headerHeight: a 16 px line makes 16 + 16 + 24 = 56.
constexpr int kHeaderAbove = 16;
constexpr int kHeaderBelow = 16 + 8;
// itemHeight uses this in place of kThumbnail for rows without an image.
constexpr int kTextLine = 20;  // the tallest of glyph, badge and text in a text row

QFont fontOf(const TextStyle& style) { return style.font(); }

// A kept text's name. The fonts are members of the delegate, so their address names them.
QString textKey(const QFont& font, int width, const QString& text) {
  // Joins the font's address in hex, the width and the text with '|'. The first two fields never
  // hold a '|', so different texts cannot collide. advance passes -1 as the width, the same value
  // shaped uses for an unelided line.
  return QString::number(quintptr(&font), 16) + QLatin1Char('|') + QString::number(width) +
         QLatin1Char('|') + text;
}

}  // namespace

ClipboardItemTileDelegate::ClipboardItemTileDelegate(std::shared_ptr<foundation::Clock> clock,
                                                     TileTexts texts, QObject* parent)
    : QAbstractItemDelegate(parent), clock_(std::move(clock)), texts_(std::move(texts)) {
  // Preview and time share a style but are separate members, so their addresses give separate
  // cache keys and separate cutters.
  previewFont_ = fontOf(AppTextStyle::bodySmall());
  timeFont_ = fontOf(AppTextStyle::bodySmall());
  badgeFont_ = ClipboardBadge::labelFont();
  headerFont_ = fontOf(AppTextStyle::functionalSmall());
  // Sized to the kGlyph box that paintTile centres the type icon in. brokenFont_ is the smaller
  // size for the placeholder icon inside a 30 px thumbnail.
  glyphFont_ = material_icons::font(kGlyph);
  brokenFont_ = material_icons::font(16);
}

int ClipboardItemTileDelegate::headerHeight() {
  return kHeaderAbove + AppTextStyle::functionalSmall().lineHeightPx() + kHeaderBelow;
}

// Padding on both sides, the content height, and the gap below the tile: 2*12 + 30 + 12 = 66 with
// a thumbnail, and 2*12 + 20 + 12 = 56 without.
int ClipboardItemTileDelegate::itemHeight(bool withThumbnail) {
  return 2 * kPaddingV + (withThumbnail ? kThumbnail : kTextLine) + kRowGap;
}

QSize ClipboardItemTileDelegate::sizeHint(const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  // The cast is unchecked, so the delegate may only serve views of ClipboardHistoryModel.
  const auto& model = static_cast<const ClipboardHistoryModel&>(*index.model());
  const auto& entry = model.entryAt(index.row());
  if (entry.kind == ClipboardHistoryModel::EntryKind::header)
    return {option.rect.width(), headerHeight()};
  // The height follows whether the item has an image, not whether its thumbnail is decoded, so a
  // row keeps its size while the thumbnail arrives.
  return {option.rect.width(), itemHeight(ClipboardImageCache::hasImage(*entry.item))};
}

void ClipboardItemTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  const auto& model = static_cast<const ClipboardHistoryModel&>(*index.model());
  const auto& entry = model.entryAt(index.row());
  // Saved and restored so the antialiasing hint and the pens and fonts set while painting do not
  // carry over to the view's next row.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (entry.kind == ClipboardHistoryModel::EntryKind::header)
    paintHeader(painter, option, entry.pinned);
  else
    paintItem(painter, option, model, index.row());
  painter->restore();
}

const QStaticText& ClipboardItemTileDelegate::shaped(const QString& text, const QFont& font,
                                                     int width) const {
  const QString key = textKey(font, width, text);
  if (const QStaticText* hit = shaped_.object(key)) return *hit;
  // On a miss the text is elided first when a width is given. It is then shaped as plain text, so
  // markup-like clipboard text shows as typed, and prepared for this font with no transform.
  auto* line = new QStaticText(width < 0 ? text : cut(text, font, width));
  line->setTextFormat(Qt::PlainText);
  line->prepare(QTransform(), font);
  shaped_.insert(key, line);
  // Returned by reference into the cache, so it is valid only until a later insert evicts it;
  // drawShaped uses it at once.
  return *shaped_.object(key);
}

QString ClipboardItemTileDelegate::cut(const QString& text, const QFont& font, int width) const {
  auto at = cutters_.find(&font);
  // One LineCutter per font, made on first use and kept for the delegate's life. Because they are
  // keyed by address, only the delegate's member fonts may be passed here.
  if (at == cutters_.end()) at = cutters_.emplace(&font, LineCutter(font)).first;
  return at->second.cut(text, width);
}

int ClipboardItemTileDelegate::advance(const QString& text, const QFont& font) const {
  const QString key = textKey(font, -1, text);
  if (const int* hit = advances_.object(key)) return *hit;
  const int width = QFontMetrics(font).horizontalAdvance(text);
  // Widths are kept under width -1, and the QCache owns the new int.
  advances_.insert(key, new int(width));
  return width;
}

void ClipboardItemTileDelegate::drawShaped(QPainter* p, const QRectF& box, Qt::Alignment align,
                                           const QString& text, const QFont& font,
                                           int width) const {
  // Placed as drawText places one line in a box.
  const QStaticText& line = shaped(text, font, width);
  const QSizeF size = line.size();
  QPointF at = box.topLeft();
  // Only the centring flags move the line. Any other alignment leaves it at the box's top-left, so
  // left and top alignment need no code.
  if (align & Qt::AlignHCenter) at.rx() += (box.width() - size.width()) / 2;
  if (align & Qt::AlignVCenter) at.ry() += (box.height() - size.height()) / 2;
  // drawStaticText lays out with the painter's font, so it is set to the one the line was prepared
  // with.
  p->setFont(font);
  p->drawStaticText(at, line);
}

void ClipboardItemTileDelegate::drawSprite(
    QPainter* p, const QRectF& box, const QString& key,
    const std::function<void(QPainter&, const QRectF&)>& draw, SpriteCache& cache,
    const QColor* background) const {
  // Drawn at whole pixels with the box's fraction inside, so the pixels are those of a direct
  // paint.
  const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
  const QPointF origin(std::floor(box.left()), std::floor(box.top()));
  const QRectF local = box.translated(-origin);
  // Example: box (10.5, 20.25, 100×30) gives origin (10, 20), local (0.5, 0.25, 100×30), and a
  // sprite of ceil(100.5) × ceil(30.25) = 101 × 31.
  const QSize size(int(std::ceil(local.right())), int(std::ceil(local.bottom())));
  // An empty box, such as one of zero width, draws nothing.
  if (size.isEmpty()) return;
  QString full = key;
  // A row's box is whole pixels: its size names it.
  if (local.topLeft().isNull() && local.size() == QSizeF(size) && ratio == 1.0)
    full += QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x') +
            QString::number(size.height());
  else
    full += QString::asprintf("|%g,%g,%g,%g|%g", local.x(), local.y(), local.width(),
                              local.height(), ratio);
  // The background colour joins the key, so a theme change draws new sprites instead of copying
  // old ones.
  if (background) full += background->name(QColor::HexArgb);
  const auto copy = [&](const QPixmap& sprite) {
    if (!background) {
      p->drawPixmap(origin, sprite);
      return;
    }
    const QPainter::CompositionMode mode = p->compositionMode();
    // With a background, Source composition replaces the pixels beneath, partly transparent edges
    // included, instead of blending over them. The previous mode is put back afterwards.
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->drawPixmap(origin, sprite);
    p->setCompositionMode(mode);
  };
  if (const QPixmap* kept = cache.find(full)) {
    copy(*kept);
    return;
  }
  // Counted in bytes, so a window resized through many widths keeps a few boxes only.
  QPixmap* sprite =
      cache.add(full, size * ratio, ratio, background ? *background : QColor(Qt::transparent));
  // When the cache gives no pixmap, the content is painted straight onto the target in the box's
  // own coordinates, after filling the background.
  if (!sprite) {
    if (background) p->fillRect(box, *background);
    draw(*p, box);
    return;
  }
  QPainter q(sprite);
  q.setRenderHint(QPainter::Antialiasing);
  // Drawn in local coordinates, so the box's fractional offset falls on the same pixel phase as it
  // would on the target. The pixmap passed to add was sized in device pixels.
  draw(q, local);
  // The sprite's painter must end before the pixmap is drawn elsewhere.
  q.end();
  copy(*sprite);
}

QString ClipboardItemTileDelegate::headerTitle(bool pinned) {
  return sentenceCase(ClipboardHistoryModel::headerTitle(pinned)).toUpper();
}

QString ClipboardItemTileDelegate::headerKey(const ColorScheme& c, const QString& title) {
  // Holds both colours the header draws with and its title. drawRow adds the background and
  // drawSprite adds the size.
  return QStringLiteral("header|") + c.onSurface.name(QColor::HexArgb) +
         withOpacity(c.outline, 0.8).name(QColor::HexArgb) + QLatin1Char('|') + title;
}

void ClipboardItemTileDelegate::paintHeader(QPainter* p, const QStyleOptionViewItem& option,
                                            bool pinned) const {
  const ColorScheme& c = currentTheme().colors;
  const QString title = headerTitle(pinned);
  const QColor rule = withOpacity(c.outline, 0.8);
  // Painted at every capture with the rows: drawn once, then copied.
  paintedKey_ = headerKey(c, title);
  drawRow(p, option.rect, c.windowBackground, paintedKey_, [&](QPainter& q, const QRectF& at) {
    const int lineHeight = AppTextStyle::functionalSmall().lineHeightPx();
    const QRect box = at.toRect();
    // The title line sits kHeaderAbove below the row's top; the remaining kHeaderBelow stays
    // empty.
    const QRect line(box.left(), box.top() + kHeaderAbove, box.width(), lineHeight);
    q.setPen(c.onSurface);
    drawShaped(&q, line, Qt::AlignLeft | Qt::AlignVCenter, title, headerFont_);
    const int textRight = line.left() + advance(title, headerFont_);
    q.setPen(QPen(rule, 1));
    // The rule starts kSpacing after the title's measured advance. It sits half a pixel down, so
    // the 1 px pen fills exactly one pixel row.
    const double y = line.center().y() + 0.5;
    q.drawLine(QPointF(textRight + kSpacing, y), QPointF(line.right(), y));
  });
}

int ClipboardItemTileDelegate::paintBadge(QPainter* p, int right, int centreY, const QString& label,
                                          const QColor& color) const {
  const QFontMetrics fm(badgeFont_);
  const int height = fm.height() + 4;
  // Example: a 40 px label makes a 64 px pill ending at `right`, and right - 64 is returned.
  const int width = advance(label, badgeFont_) + 24;
  // Dividing the height by 2.0 centres the pill on centreY even for odd heights; drawSprite
  // handles the fractional top. The key holds colour and label only, so equal badges share one
  // sprite per size.
  drawSprite(p, QRectF(right - width, centreY - height / 2.0, width, height),
             QStringLiteral("badge|") + color.name(QColor::HexArgb) + QLatin1Char('|') + label,
             [&](QPainter& q, const QRectF& box) {
               ClipboardBadge::paintPill(q, box, color, label, badgeFont_);
             });
  return right - width;
}

bool ClipboardItemTileDelegate::detectingCode(const ItemList::Shared& item) const {
  // Without a detectingCode callback no item is treated as pending.
  return texts_.detectingCode && texts_.detectingCode(item);
}

const ClipboardItemTileDelegate::ItemTexts& ClipboardItemTileDelegate::itemTexts(
    const ItemList::Shared& item) const {
  auto at = itemTexts_.find(item.get());
  // A hit needs three things. The map must hold an entry. The weak pointer must still be this
  // item, because a freed item's address can come back for a new one. And the entry must not have
  // been made while detection was pending if detection has since finished; in that case the texts
  // are worked out once more.
  if (at != itemTexts_.end() && at->second.item.lock() == item &&
      !(at->second.detecting && !detectingCode(item)))
    return at->second;
  // Kept for the rows of a few screens; the items gone are dropped first.
  constexpr std::size_t kMost = 512;
  // Only a miss grows the map. At 512 entries, those of expired items go first, and if all are
  // still alive the map is cleared whole.
  if (at == itemTexts_.end() && itemTexts_.size() >= kMost) {
    std::erase_if(itemTexts_, [](const auto& entry) { return entry.second.item.expired(); });
    if (itemTexts_.size() >= kMost) itemTexts_.clear();
  }
  ItemTexts texts;
  texts.item = item;
  // A large text's badge waits for its detection off the UI thread; worked out again after it.
  texts.detecting = detectingCode(item);
  // The code flag is passed only for text items; other types always get false.
  texts.badge =
      texts_.typeBadge(*item, item->type == ClipboardItemType::text && texts_.isCode(*item));
  // Image items keep no preview, since they show a thumbnail.
  if (!ClipboardImageCache::hasImage(*item)) texts.preview = previewLine(*item);
  // Assigns over any stale entry left under the same address.
  return itemTexts_[item.get()] = std::move(texts);
}

const QString& ClipboardItemTileDelegate::colourKey(const ColorScheme& c) const {
  const std::array<QRgb, 5> of{c.outline.rgba(), c.onSurface.rgba(), c.primary.rgba(),
                               c.tertiary.rgba(), c.onTertiary.rgba()};
  // The string of the five colours is rebuilt only when one of them changes, so each row's key
  // reuses it.
  if (colourKey_.isEmpty() || of != colourKeyOf_) {
    colourKeyOf_ = of;
    colourKey_.clear();
    for (const QRgb rgba : of) colourKey_ += QColor::fromRgba(rgba).name(QColor::HexArgb);
  }
  return colourKey_;
}

ClipboardItemTileDelegate::Tile ClipboardItemTileDelegate::tileOf(
    const QStyleOptionViewItem& option, const ClipboardHistoryModel& model, int row) const {
  const ThemeData& theme = currentTheme();
  const ColorScheme& c = theme.colors;
  const ClipboardHistoryModel::Entry entry = model.entryAt(row);
  const ClipboardItem& item = *entry.item;
  const ItemTexts& texts = itemTexts(*entry.shared);
  Tile tile;
  tile.hovered = option.state & QStyle::State_MouseOver;
  // The hovered fill differs from the plain one, and the fill is part of the key, so hovering
  // changes a row's key.
  tile.fill = tile.hovered ? withOpacity(darken(c.tertiary, 5), 0.5) : darken(c.surface, 2);
  // The pastel type colours vanish on a light surface: darker there, same hue.
  tile.glyphColor = theme.brightness == Brightness::light ? darken(typeColor(item.type), 30)
                                                          : typeColor(item.type);
  tile.glyph = material_icons::glyph(typeGlyph(item.type));
  // Worked out from the clock at each call, so a row's key changes when its time text does, for
  // instance as it ages.
  tile.time = texts_.timeText(item, clock_->now());
  tile.badge = texts.badge;
  if (tile.hovered && texts_.hoverBadge) tile.hoverBadge = texts_.hoverBadge(item);
  tile.image = ClipboardImageCache::hasImage(item);
  // The model's thumbnail may not be decoded yet; paintTile then draws a placeholder.
  if (tile.image)
    tile.thumbnail = model.thumbnailAt(row);
  else
    tile.preview = texts.preview;
  return tile;
}

QString ClipboardItemTileDelegate::tileKey(const Tile& tile, const ColorScheme& c) const {
  // Holds everything paintTile draws: fill, theme colours, glyph colour, glyph, time, badge, hover
  // badge, then the image state or the preview text.
  QString key = QStringLiteral("row|") + tile.fill.name(QColor::HexArgb) + colourKey(c) +
                tile.glyphColor.name(QColor::HexArgb) + QLatin1Char('|') + tile.glyph +
                QLatin1Char('|') + tile.time + QLatin1Char('|') + tile.badge + QLatin1Char('|');
  if (tile.hoverBadge)
    key += tile.hoverBadge->first + tile.hoverBadge->second.name(QColor::HexArgb);
  key += QLatin1Char('|');
  if (tile.image)
    key += QString::number(tile.thumbnail.image.cacheKey()) +
           (tile.thumbnail.failed ? QStringLiteral("!") : QString()) +
           (tile.thumbnail.tooLarge ? tile.thumbnail.dimensions() : QString());
  else
    key += tile.preview;
  return key;
}

QString ClipboardItemTileDelegate::rowKey(const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  const auto& model = static_cast<const ClipboardHistoryModel&>(*index.model());
  const auto& entry = model.entryAt(index.row());
  const ColorScheme& c = currentTheme().colors;
  // Builds the same string paintHeader or paintItem would store in paintedKey_, without drawing.
  return entry.kind == ClipboardHistoryModel::EntryKind::header
             ? headerKey(c, headerTitle(entry.pinned))
             : tileKey(tileOf(option, model, index.row()), c);
}

void ClipboardItemTileDelegate::paintItem(QPainter* p, const QStyleOptionViewItem& option,
                                          const ClipboardHistoryModel& model, int row) const {
  const ColorScheme& c = currentTheme().colors;
  const Tile tile = tileOf(option, model, row);
  // A capture moves every row on screen: a row is drawn once for what it shows, then copied.
  if (const QWidget* list = option.widget) {
    const qreal ratio = list->devicePixelRatioF();
    // The row cache holds twice a screenful of 4-byte pixels, at least kMinRowBytes. Example: a
    // 400×600 list at ratio 2 allows 2*4*400*600*4 = 7,680,000 bytes.
    rows_.setMaxBytes(
        std::max(kMinRowBytes, qint64(2 * 4 * list->width() * list->height() * ratio * ratio)));
  }
  paintedKey_ = tileKey(tile, c);
  drawRow(p, option.rect, c.windowBackground, paintedKey_,
          [&](QPainter& q, const QRectF& at) { paintTile(&q, at.toRect(), tile); });
}

void ClipboardItemTileDelegate::paintTile(QPainter* p, const QRect& rect, const Tile& tile) const {
  const ColorScheme& c = currentTheme().colors;
  // The row gap is left out of the tile box, so it shows the window background drawRow filled.
  const QRectF box = QRectF(rect).adjusted(0, 0, 0, -kRowGap);
  // The frame is keyed only on fill and outline, so every tile of the same size and colours shares
  // one sprite. The stroke is inset by half the border so it stays inside the box.
  drawSprite(
      p, box,
      QStringLiteral("tile|") + tile.fill.name(QColor::HexArgb) + c.outline.name(QColor::HexArgb),
      [&](QPainter& q, const QRectF& at) {
        q.setPen(QPen(c.outline, kBorder));
        q.setBrush(tile.fill);
        const double half = kBorder / 2;
        q.drawRoundedRect(at.adjusted(half, half, -half, -half), kRadius, kRadius);
      });

  const QRect content = box.toRect().adjusted(kPaddingH, kPaddingV, -kPaddingH, -kPaddingV);
  const int centreY = content.center().y();

  // Type icon.
  p->setPen(tile.glyphColor);
  drawShaped(p, QRect(content.left(), centreY - kGlyph / 2, kGlyph, kGlyph), Qt::AlignCenter,
             tile.glyph, glyphFont_);
  const int previewLeft = content.left() + kGlyph + kSpacing;

  // From the right: the time, the type badge.
  const QRect timeBox(content.right() - kTimeBox + 1, content.top(), kTimeBox, content.height());
  p->setPen(c.onSurface);
  drawShaped(p, timeBox, Qt::AlignLeft | Qt::AlignVCenter, tile.time, timeFont_, kTimeBox);
  // Badges are laid right to left, each returning its left edge, so the preview gets whatever
  // width is left.
  int previewRight = timeBox.left() - kSpacing;
  if (!tile.badge.isEmpty())
    previewRight = paintBadge(p, previewRight, centreY, tile.badge, c.primary) - kSpacing;
  if (tile.hoverBadge)
    previewRight =
        paintBadge(p, previewRight, centreY, tile.hoverBadge->first, tile.hoverBadge->second) -
        kSpacing;

  // The preview: a thumbnail for images, one line of text otherwise.
  if (tile.image) {
    // A 30 px square centred on the row, clipped to 4 px rounded corners.
    const QRectF thumb(previewLeft, centreY - kThumbnail / 2.0, kThumbnail, kThumbnail);
    QPainterPath clip;
    clip.addRoundedRect(thumb, 4, 4);
    if (!tile.thumbnail.image.isNull()) {
      p->save();
      p->setClipPath(clip);
      p->drawImage(thumb, tile.thumbnail.image);
      p->restore();
    } else {
      // No image yet, or none to show: a tertiary placeholder. It carries a broken-image glyph on
      // failure, an image glyph when too large, and nothing while still pending.
      p->setPen(Qt::NoPen);
      p->setBrush(c.tertiary);
      p->drawPath(clip);
      if (tile.thumbnail.failed || tile.thumbnail.tooLarge) {
        p->setFont(brokenFont_);
        p->setPen(c.onTertiary);
        p->drawText(thumb, Qt::AlignCenter,
                    material_icons::glyph(tile.thumbnail.failed ? material_icons::kBrokenImage
                                                                : material_icons::kImage));
      }
    }
    // Too large to decode: the picture's size beside the placeholder.
    const int textLeft = previewLeft + kThumbnail + kSpacing;
    // The size text appears only when badges leave room for it.
    if (tile.thumbnail.tooLarge && previewRight > textLeft) {
      p->setPen(c.onSurface);
      drawShaped(p, QRect(textLeft, content.top(), previewRight - textLeft, content.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, tile.thumbnail.dimensions(), previewFont_,
                 previewRight - textLeft);
    }
    return;
  }
  const int width = previewRight - previewLeft;
  // Badges may take all the width; then no text is drawn.
  if (width <= 0) return;
  // Drawn once into the row's picture: kept as a shaped line, it would not be drawn again.
  p->setPen(c.onSurface);
  p->setFont(previewFont_);
  // cut elides with the per-font LineCutter. The result is drawn as one line, vertically centred.
  p->drawText(QRectF(previewLeft, content.top(), width, content.height()),
              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              cut(tile.preview, previewFont_, width));
}

}  // namespace corvane
