#pragma once

#include <QChar>
#include <QFont>
#include <QString>

namespace corvane::material_icons {

// Code points of the Material icon font (fonts-material-design-icons-iconfont).
inline constexpr char16_t kContentCopy = 0xe14d;
inline constexpr char16_t kCheckCircle = 0xe86c;
inline constexpr char16_t kError = 0xe000;
inline constexpr char16_t kClose = 0xe5cd;
inline constexpr char16_t kInfo = 0xe88e;

inline QString glyph(char16_t codePoint) { return QString(QChar(codePoint)); }

// The icon font at a pixel size.
inline QFont font(int pixelSize) {
  QFont f(QStringLiteral("Material Icons"));
  f.setPixelSize(pixelSize);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

}  // namespace corvane::material_icons
