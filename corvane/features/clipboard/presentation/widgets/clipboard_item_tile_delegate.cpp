#include "corvane/features/clipboard/presentation/widgets/clipboard_item_tile_delegate.h"

#include <QPainter>
#include <QPainterPath>

#include "corvane/core/theme/color_ext.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_badge.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"

namespace corvane {

namespace {

constexpr int kHeaderAbove = 16;
constexpr int kHeaderBelow = 16 + 8;
constexpr int kTextLine = 20;  // the tallest of glyph, badge and text in a text row

QFont fontOf(const TextStyle& style) { return style.font(); }

}  // namespace

ClipboardItemTileDelegate::ClipboardItemTileDelegate(std::shared_ptr<foundation::Clock> clock,
                                                     TileTexts texts, QObject* parent)
    : QAbstractItemDelegate(parent), clock_(std::move(clock)), texts_(std::move(texts)) {
  previewFont_ = fontOf(AppTextStyle::bodySmall());
  timeFont_ = fontOf(AppTextStyle::bodySmall());
  badgeFont_ = ClipboardBadge::labelFont();
  headerFont_ = fontOf(AppTextStyle::functionalSmall());
  glyphFont_ = material_icons::font(kGlyph);
  brokenFont_ = material_icons::font(16);
}

int ClipboardItemTileDelegate::headerHeight() {
  return kHeaderAbove + AppTextStyle::functionalSmall().lineHeightPx() + kHeaderBelow;
}

int ClipboardItemTileDelegate::itemHeight(bool withThumbnail) {
  return 2 * kPaddingV + (withThumbnail ? kThumbnail : kTextLine) + kRowGap;
}

QSize ClipboardItemTileDelegate::sizeHint(const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  const auto& model = static_cast<const ClipboardHistoryModel&>(*index.model());
  const auto& entry = model.entryAt(index.row());
  if (entry.kind == ClipboardHistoryModel::EntryKind::header)
    return {option.rect.width(), headerHeight()};
  return {option.rect.width(), itemHeight(ClipboardImageCache::hasImage(*entry.item))};
}

void ClipboardItemTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  const auto& model = static_cast<const ClipboardHistoryModel&>(*index.model());
  const auto& entry = model.entryAt(index.row());
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (entry.kind == ClipboardHistoryModel::EntryKind::header)
    paintHeader(painter, option.rect, entry.pinned);
  else
    paintItem(painter, option, model, index.row());
  painter->restore();
}

void ClipboardItemTileDelegate::paintHeader(QPainter* p, const QRect& rect, bool pinned) const {
  const ColorScheme& c = currentTheme().colors;
  const int lineHeight = AppTextStyle::functionalSmall().lineHeightPx();
  const QRect line(rect.left(), rect.top() + kHeaderAbove, rect.width(), lineHeight);
  const QString title = sentenceCase(ClipboardHistoryModel::headerTitle(pinned)).toUpper();
  p->setFont(headerFont_);
  p->setPen(c.onSurface);
  p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, title);
  const int textRight = line.left() + QFontMetrics(headerFont_).horizontalAdvance(title);
  p->setPen(QPen(withOpacity(c.outline, 0.8), 1));
  const double y = line.center().y() + 0.5;
  p->drawLine(QPointF(textRight + kSpacing, y), QPointF(line.right(), y));
}

int ClipboardItemTileDelegate::paintBadge(QPainter* p, int right, int centreY, const QString& label,
                                          const QColor& color) const {
  const QFontMetrics fm(badgeFont_);
  const int height = fm.height() + 4;
  const int width = fm.horizontalAdvance(label) + 24;
  ClipboardBadge::paintPill(*p, QRectF(right - width, centreY - height / 2.0, width, height), color,
                            label, badgeFont_);
  return right - width;
}

void ClipboardItemTileDelegate::paintItem(QPainter* p, const QStyleOptionViewItem& option,
                                          const ClipboardHistoryModel& model, int row) const {
  const ThemeData& theme = currentTheme();
  const ColorScheme& c = theme.colors;
  const ClipboardItem& item = *model.entryAt(row).item;
  const bool hovered = option.state & QStyle::State_MouseOver;

  const QRectF box = QRectF(option.rect).adjusted(0, 0, 0, -kRowGap);
  const QColor fill = hovered ? withOpacity(darken(c.tertiary, 5), 0.5) : darken(c.surface, 2);
  p->setPen(QPen(c.outline, kBorder));
  p->setBrush(fill);
  const double half = kBorder / 2;
  p->drawRoundedRect(box.adjusted(half, half, -half, -half), kRadius, kRadius);

  const QRect content = box.toRect().adjusted(kPaddingH, kPaddingV, -kPaddingH, -kPaddingV);
  const int centreY = content.center().y();

  // Type icon.
  p->setFont(glyphFont_);
  // The pastel type colours vanish on a light surface: darker there, same hue.
  const QColor glyphColor = theme.brightness == Brightness::light ? darken(typeColor(item.type), 30)
                                                                  : typeColor(item.type);
  p->setPen(glyphColor);
  p->drawText(QRect(content.left(), centreY - kGlyph / 2, kGlyph, kGlyph), Qt::AlignCenter,
              material_icons::glyph(typeGlyph(item.type)));
  const int previewLeft = content.left() + kGlyph + kSpacing;

  // From the right: the time, the type badge.
  const QRect timeBox(content.right() - kTimeBox + 1, content.top(), kTimeBox, content.height());
  p->setFont(timeFont_);
  p->setPen(c.onSurface);
  const QFontMetrics timeMetrics(timeFont_);
  p->drawText(
      timeBox, Qt::AlignLeft | Qt::AlignVCenter,
      timeMetrics.elidedText(texts_.timeText(item, clock_->now()), Qt::ElideRight, kTimeBox));
  int previewRight = timeBox.left() - kSpacing;
  const QString badge =
      texts_.typeBadge(item, item.type == ClipboardItemType::text && texts_.isCode(item));
  if (!badge.isEmpty())
    previewRight = paintBadge(p, previewRight, centreY, badge, c.primary) - kSpacing;
  if (hovered && texts_.hoverBadge) {
    if (const auto extra = texts_.hoverBadge(item))
      previewRight = paintBadge(p, previewRight, centreY, extra->first, extra->second) - kSpacing;
  }

  // The preview: a thumbnail for images, one line of text otherwise.
  if (ClipboardImageCache::hasImage(item)) {
    const QRectF thumb(previewLeft, centreY - kThumbnail / 2.0, kThumbnail, kThumbnail);
    const ClipboardImageCache::Thumbnail t = model.thumbnailAt(row);
    QPainterPath clip;
    clip.addRoundedRect(thumb, 4, 4);
    if (!t.image.isNull()) {
      p->save();
      p->setClipPath(clip);
      p->drawImage(thumb, t.image);
      p->restore();
    } else {
      p->setPen(Qt::NoPen);
      p->setBrush(c.tertiary);
      p->drawPath(clip);
      if (t.failed) {
        p->setFont(brokenFont_);
        p->setPen(c.onTertiary);
        p->drawText(thumb, Qt::AlignCenter, material_icons::glyph(material_icons::kBrokenImage));
      }
    }
    return;
  }
  const int width = previewRight - previewLeft;
  if (width <= 0) return;
  p->setFont(previewFont_);
  p->setPen(c.onSurface);
  const QFontMetrics fm(previewFont_);
  // Shaping is what a row costs: only a part that overflows the row is
  // elided (a character per 2 px does), the whole line only when it did not.
  const QString line = previewLine(item);
  const int part = width / 2 + 1;
  QString shown = fm.elidedText(line.left(part), Qt::ElideRight, width);
  if (line.size() > part && shown.size() == part)
    shown = fm.elidedText(line, Qt::ElideRight, width);
  p->drawText(QRect(previewLeft, content.top(), width, content.height()),
              Qt::AlignLeft | Qt::AlignVCenter, shown);
}

ClipboardHistoryListView::ClipboardHistoryListView(QWidget* parent) : QListView(parent) {
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
  setResizeMode(QListView::Adjust);
}

}  // namespace corvane
