/*
 * Wraps a font glyph in a QIconEngine so a QIcon can draw it at whatever size is asked. paint
 * sizes the icon font to the rect's shorter side and takes the colour from the theme current at
 * that moment. pixmap paints through the same path into a transparent pixmap, so both routes look
 * alike.
 */
#include "corvane/core/widgets/glyph_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/widgets/material_icons.h"

namespace corvane {

namespace {

class GlyphIconEngine : public QIconEngine {
 public:
  GlyphIconEngine(char16_t glyph, ThemeColorRole color) : glyph_(glyph), color_(color) {}

  // A copy holds only the glyph and the colour role, so clones stay independent.
  QIconEngine* clone() const override { return new GlyphIconEngine(*this); }

  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const int side = std::min(rect.width(), rect.height());
    // An empty rect draws nothing.
    if (side <= 0) return;
    // The member pointer picks the role from the current theme's colours at every paint.
    QColor c = currentTheme().colors.*color_;
    // A disabled icon keeps 40% of its alpha: opaque becomes 0.4.
    if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4);
    p->save();
    p->setRenderHint(QPainter::TextAntialiasing);
    p->setFont(material_icons::font(side));
    p->setPen(c);
    p->drawText(rect, Qt::AlignCenter, material_icons::glyph(glyph_));
    p->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // An empty size yields a null pixmap rather than painting into nothing.
    if (size.isEmpty()) return {};
    QPixmap pix(size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pix;
  }

 private:
  char16_t glyph_;
  ThemeColorRole color_;
};

}  // namespace

QIcon glyphIcon(char16_t glyph, ThemeColorRole color) {
  return QIcon(new GlyphIconEngine(glyph, color));
}

}  // namespace corvane
