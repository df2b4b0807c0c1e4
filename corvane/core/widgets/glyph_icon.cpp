#include "corvane/core/widgets/glyph_icon.h"

#include <QPainter>
#include <QPixmap>

#include "corvane/core/widgets/material_icons.h"

namespace corvane {

QIcon glyphIcon(char16_t glyph, const QColor& color, int pixelSize) {
  QPixmap pix(pixelSize * 2, pixelSize * 2);
  pix.setDevicePixelRatio(2);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(material_icons::font(pixelSize));
  p.setPen(color);
  p.drawText(QRectF(0, 0, pixelSize, pixelSize), Qt::AlignCenter, material_icons::glyph(glyph));
  p.end();
  return QIcon(pix);
}

}  // namespace corvane
