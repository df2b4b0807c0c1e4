#include "corvane/features/clipboard/presentation/widgets/line_cutter.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>

namespace corvane {

namespace {

constexpr QChar kEllipsis(0x2026);

// Qt's cut. A line longer than the row is cut to what could fit first (twice the characters of
// average width that fill it), and elided whole only when that part fitted entirely.
QString elided(const QFontMetrics& fm, const QString& text, int width) {
  const int part = 2 * width / std::max(1, fm.averageCharWidth()) + 1;
  QString shown = fm.elidedText(text.left(part), Qt::ElideRight, width);
  if (text.size() > part && shown.size() == part)
    shown = fm.elidedText(text, Qt::ElideRight, width);
  return shown;
}

}  // namespace

LineCutter::LineCutter(const QFont& font) : font_(font) {
  const QFontMetricsF fm(font_);
  widths_.resize(kMeasured);
  for (int c = 0; c < kMeasured; ++c) widths_[std::size_t(c)] = fm.horizontalAdvance(QChar(c));
  ellipsis_ = fm.horizontalAdvance(kEllipsis);
}

QString LineCutter::cut(const QString& text, int width) const {
  qreal x = 0;
  int withEllipsis = 0;  // how many characters fit with the ellipsis after them
  for (int i = 0; i < text.size(); ++i) {
    const ushort c = text[i].unicode();
    if (c < 0x20 || c >= kMeasured) return elided(QFontMetrics(font_), text, width);
    x += widths_[c];
    if (x > width) return text.left(withEllipsis) + kEllipsis;
    if (x + ellipsis_ <= width) withEllipsis = i + 1;
  }
  return text;
}

}  // namespace corvane
