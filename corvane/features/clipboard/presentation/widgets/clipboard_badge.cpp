/*
 * Draws a fixed-size pill label. setLabel stores the colour and the sentence-cased text, then asks
 * for new geometry and a repaint. sizeHint measures the text in labelFont and adds padding.
 * paintEvent hands its whole rect to paintPill, which other painters can also call directly.
 */
#include "corvane/features/clipboard/presentation/widgets/clipboard_badge.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/clipboard/presentation/widgets/tile_texts.h"

namespace corvane {

namespace {
constexpr int kPadH = 12;
constexpr int kPadV = 2;
}  // namespace

ClipboardBadge::ClipboardBadge(std::optional<QColor> color, const QString& label, QWidget* parent)
    : QWidget(parent) {
  setLabel(color, label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ClipboardBadge::setLabel(std::optional<QColor> color, const QString& label) {
  color_ = color;
  text_ = sentenceCase(label);
  updateGeometry();
  update();
}

QColor ClipboardBadge::color() const { return color_ ? *color_ : currentTheme().colors.primary; }

QFont ClipboardBadge::labelFont() {
  TextStyle style = AppTextStyle::labelSmall().withSize(10);
  style.weight = 500;
  return style.font();
}

QSize ClipboardBadge::sizeHint() const {
  const QFontMetrics fm(labelFont());
  // Adds padding and 2 px for the border: text 40 px wide with a 14 px font height gives 66×20.
  return {fm.horizontalAdvance(text_) + 2 * kPadH + 2, fm.height() + 2 * kPadV + 2};
}

void ClipboardBadge::paintPill(QPainter& p, const QRectF& rect, const QColor& color,
                               const QString& text, const QFont& font) {
  // Saving and restoring the painter leaves a caller's painter state unchanged after paintPill.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = color;
  // Fill and border take 13% and 33% of the colour's own alpha, so a translucent colour stays
  // translucent.
  fill.setAlphaF(0.13 * color.alphaF());
  QColor border = color;
  border.setAlphaF(0.33 * color.alphaF());
  // The half-pixel inset keeps the 1 px stroke inside rect, and a radius of half the height gives
  // round ends.
  const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal r = box.height() / 2;
  p.setPen(QPen(border, 1));
  p.setBrush(fill);
  p.drawRoundedRect(box, r, r);
  p.setFont(font);
  p.setPen(color);
  p.drawText(rect, Qt::AlignCenter, text);
  p.restore();
}

void ClipboardBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintPill(p, QRectF(rect()), color(), text_, labelFont());
}

}  // namespace corvane
