#pragma once

#include <QFont>
#include <QString>
#include <vector>

namespace corvane {

// Cuts one-line texts of a font to a width, ending them in an ellipsis when cut. Latin text is
// cut by the widths of its characters, measured once: Qt's eliding shapes the whole line it is
// given, a tenth of a millisecond for each new history row. Kerning and ligatures narrow a Latin
// line by a pixel or so at most, so the cut line still fits the row's spacing; other scripts and
// control characters are cut by Qt. UI thread.
class LineCutter {
 public:
  explicit LineCutter(const QFont& font);
  QString cut(const QString& text, int width) const;

 private:
  static constexpr int kMeasured = 0x300;  // below the combining marks
  QFont font_;
  std::vector<qreal> widths_;  // of each character below kMeasured
  qreal ellipsis_ = 0;
};

}  // namespace corvane
