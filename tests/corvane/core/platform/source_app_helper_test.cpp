/*
 * Checks getIconWidget. Without an icon it returns a QLabel showing one glyph at pixel size 20 in
 * the given colour. With an icon it shows a 22x22 image, and the first icon seen for a bundle id
 * keeps being used for that id, so a later, different icon for the same id still shows the first
 * one.
 */
#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QLabel>

#include "corvane/core/platform/source_app/source_app_helper.h"

using namespace corvane;

namespace {
// An 8x8 image of a single colour encoded as PNG, so any sampled pixel gives that colour.
foundation::Bytes png(QColor color) {
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return foundation::Bytes(bytes.begin(), bytes.end());
}

// Samples a pixel inside the 22x22 pixmap; the widget is assumed to be a QLabel.
QColor shownColour(QWidget* w) {
  auto* label = qobject_cast<QLabel*>(w);
  return label->pixmap(Qt::ReturnByValue).toImage().pixelColor(10, 10);
}
}  // namespace

TEST(SourceAppHelper, AGlyphWithoutIconAndTheFirstIconOfABundleIdForever) {
  std::unique_ptr<QWidget> glyph(getIconWidget({"no.icon", "N", std::nullopt}, QColor(1, 2, 3)));
  auto* label = qobject_cast<QLabel*>(glyph.get());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), QString(QChar(0xe5c3)));
  EXPECT_EQ(label->font().pixelSize(), 20);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(1, 2, 3));

  std::unique_ptr<QWidget> first(getIconWidget({"helper.app", "A", png(Qt::red)}, Qt::black));
  std::unique_ptr<QWidget> second(getIconWidget({"helper.app", "A", png(Qt::blue)}, Qt::black));
  std::unique_ptr<QWidget> other(getIconWidget({"helper.other", "B", png(Qt::blue)}, Qt::black));
  // 18 scaled by 1.2 is 21.6, and the widget is 22 pixels square.
  EXPECT_EQ(first->size(), QSize(22, 22)) << "18 points scaled by 1.2";
  EXPECT_EQ(shownColour(first.get()), QColor(Qt::red));
  EXPECT_EQ(shownColour(second.get()), QColor(Qt::red)) << "the first icon stays for the id";
  EXPECT_EQ(shownColour(other.get()), QColor(Qt::blue));
}
