#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/widgets/glyph_icon.h"
#include "corvane/core/widgets/material_icons.h"

namespace corvane {
namespace {

QString readSource(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every glyph the views draw comes from the one table, and the installed icon font has each
// of them: a code point it lacks is drawn as a box.
TEST(IconFont, EveryCodePointOfTheTableIsInTheInstalledFont) {
  const QFont font = material_icons::font(24);
  ASSERT_EQ(QFontInfo(font).family(), "Material Icons");
  const QRawFont raw = QRawFont::fromFont(font);
  ASSERT_TRUE(raw.isValid());
  const QString table =
      readSource(QStringLiteral(TARVOLT_SOURCE_DIR) + "/corvane/core/widgets/material_icons.h");
  auto it = QRegularExpression(R"(char16_t (k\w+) = 0x([0-9a-fA-F]{4});)").globalMatch(table);
  int count = 0;
  while (it.hasNext()) {
    const auto m = it.next();
    ++count;
    EXPECT_TRUE(raw.supportsCharacter(m.captured(2).toUInt(nullptr, 16)))
        << m.captured(1).toStdString() << " 0x" << m.captured(2).toStdString();
  }
  EXPECT_GT(count, 40) << "the table was read";

  // No code point of the font's private range is written anywhere else.
  const QRegularExpression raw16(R"(0x[eEfF][0-9a-fA-F]{3}\b)");
  for (const char* folder : {"/corvane", "/sdk", "/tarvolt"}) {
    QDirIterator files(QStringLiteral(TARVOLT_SOURCE_DIR) + folder, {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      if (path.endsWith("/material_icons.h")) continue;
      const auto found = raw16.globalMatch(readSource(path));
      for (auto m = found; m.hasNext();) {
        const QString code = m.next().captured(0);
        // The byte-order mark is text, not an icon.
        if (code.compare("0xFEFF", Qt::CaseInsensitive) == 0) continue;
        ADD_FAILURE() << path.toStdString() << ": " << code.toStdString();
      }
    }
  }
}

QColor centreColor(const QIcon& icon) {
  const QImage image = icon.pixmap(QSize(24, 24)).toImage();
  // The darkest or lightest opaque pixel is the glyph's own colour.
  QColor best;
  int bestAlpha = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() > bestAlpha) {
        bestAlpha = c.alpha();
        best = c;
      }
    }
  return best;
}

TEST(GlyphIcon, IsDrawnInTheColourOfTheThemeCurrentAtEachPaint) {
  const QIcon icon = glyphIcon(material_icons::kPause, &ColorScheme::onSurface);
  applyTheme(AppTheme::dark());
  const QColor onDark = centreColor(icon);
  applyTheme(AppTheme::light());
  const QColor onLight = centreColor(icon);
  applyTheme(AppTheme::dark());
  EXPECT_EQ(onDark.rgb(), AppTheme::dark().colors.onSurface.rgb());
  EXPECT_EQ(onLight.rgb(), AppTheme::light().colors.onSurface.rgb());
  EXPECT_GT(onDark.alpha(), 200);
}

}  // namespace
}  // namespace corvane
