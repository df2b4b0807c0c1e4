/*
 * Shows how full the clipboard history is, from a max and a count that the owner pushes through
 * setCounts. ratio, lookOf and percentText are pure statics that painting reuses. paintEvent picks
 * a folded layout (icon above a small circular gauge) or an unfolded one (icon, title, gauge,
 * count text and a linear bar). The border and fills change look at 70 % and at 90 %. A
 * left-button release inside the widget runs the tap callback.
 */
#include "corvane/app/sidebar/presentation/widgets/storage_indicator.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/features/clipboard/presentation/widgets/tile_texts.h"
#include "corvane/l10n/localizations_of.h"

namespace corvane {

namespace {
// The diameter of the circular gauge, in pixels.
constexpr int kGauge = 36;
const QColor kRedStart(0xFF, 0x6B, 0x6B);
const QColor kRedEnd(0xD3, 0x2F, 0x2F);
}  // namespace

StorageIndicator::StorageIndicator(int maxCount, int count, QWidget* parent)
    : QWidget(parent), max_(maxCount), count_(count) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StorageIndicator::setCounts(int maxCount, int count) {
  // Every capture hands the same counts once the history is at its cap.
  if (max_ == maxCount && count_ == count) return;
  max_ = maxCount;
  count_ = count;
  update();
}

void StorageIndicator::setExpanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  // updateGeometry is needed because sizeHint depends on expanded_.
  updateGeometry();
  update();
}

double StorageIndicator::ratio(int maxCount, int count) {
  // Examples: a max of 0 becomes 1, so a count of 3 gives 3, clamped to 1.0. A max of 30 with 21
  // items gives 0.7.
  const int max = maxCount <= 0 ? 1 : maxCount;
  return std::clamp(double(count) / double(max), 0.0, 1.0);
}

StorageIndicator::Look StorageIndicator::lookOf(double ratio) {
  // For example, 27 of 30 gives 0.9, which is red. 21 of 30 gives 0.7, which is the gradient.
  if (ratio >= 0.9) return Look::red;
  if (ratio >= 0.7) return Look::gradient;
  return Look::primary;
}

QString StorageIndicator::percentText(double ratio) {
  // std::lround rounds halves away from zero, so 0.695 becomes 70 %.
  return QString::number(std::lround(ratio * 100)) + "%";
}

QString StorageIndicator::countText() const {
  return QString::number(count_) + "/" + localizationsOf(this).itemsCount(max_);
}

QSize StorageIndicator::sizeHint() const { return expanded_ ? QSize(188, 104) : QSize(68, 92); }

void StorageIndicator::paintEvent(QPaintEvent*) {
  const ThemeData& theme = currentTheme();
  const auto& c = theme.colors;
  const double r = ratio();
  const Look look = lookOf(r);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the 1-pixel border sharp and inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The border is outline-coloured in the primary look and primary-coloured from 70 % up.
  p.setPen(QPen(look == Look::primary ? c.outline : c.primary, 1));
  p.setBrush(c.surface);
  p.drawRoundedRect(box, 12, 12);

  // The gradient runs horizontally across the given area, so it spans the gauge's circle or the
  // whole linear track.
  const auto brushFor = [&](const QRectF& area) -> QBrush {
    if (look == Look::primary) return c.primary;
    QLinearGradient g(area.topLeft(), area.topRight());
    g.setColorAt(0, look == Look::red ? kRedStart : c.primary);
    g.setColorAt(1, look == Look::red ? kRedEnd : c.secondary);
    return g;
  };
  const auto drawGauge = [&](const QRectF& g) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.outline, 3));
    p.drawEllipse(g);
    p.setPen(QPen(brushFor(g), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in 1/16 degree. The arc starts at the top (90°), and a negative span runs
    // clockwise. A ratio of 0.5 gives −2880. Nothing is drawn at zero.
    if (r > 0) p.drawArc(g, 90 * 16, -int(std::lround(r * 360 * 16)));
    QFont f = AppTextStyle::labelSmall().font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(c.onSurface);
    p.drawText(g, Qt::AlignCenter, percentText(r));
  };

  QFont icon = material_icons::font(20);
  if (!expanded_) {
    p.setFont(icon);
    p.setPen(c.onSurface);
    p.drawText(QRectF(0, 12, width(), 24), Qt::AlignCenter,
               material_icons::glyph(material_icons::kStorage));
    // Folded, the gauge is centred horizontally under the icon, with its top at y = 44.
    drawGauge(QRectF((width() - kGauge) / 2.0, 44, kGauge, kGauge));
    return;
  }
  p.setFont(icon);
  p.setPen(c.onSurface);
  p.drawText(QRectF(12, 14, 24, kGauge), Qt::AlignCenter,
             material_icons::glyph(material_icons::kStorage));
  p.setFont(AppTextStyle::bodyMedium().font());
  // The title's box runs from x = 42 up to 12 pixels before the gauge.
  p.drawText(QRectF(42, 14, width() - 42 - kGauge - 12, kGauge), Qt::AlignVCenter | Qt::AlignLeft,
             sentenceCase("Storage"));
  drawGauge(QRectF(width() - 12 - kGauge, 14, kGauge, kGauge));
  p.setFont(AppTextStyle::bodySmall().font());
  p.setPen(c.onTertiary);
  p.drawText(QRectF(12, 56, width() - 24, 18), Qt::AlignVCenter | Qt::AlignLeft, countText());
  const QRectF track(12, 82, width() - 24, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(c.outline);
  p.drawRoundedRect(track, 3, 3);
  if (r > 0) {
    // The bar's width is the track width times the ratio. Its brush is built over the full track,
    // so the colours sit in the same place whatever the fill.
    const QRectF bar(track.left(), track.top(), track.width() * r, track.height());
    p.setBrush(brushFor(track));
    p.drawRoundedRect(bar, 3, 3);
  }
}

void StorageIndicator::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && onTap_) onTap_();
}

}  // namespace corvane
