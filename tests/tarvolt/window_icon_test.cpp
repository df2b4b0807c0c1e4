/*
 * Tests two icon loaders: `largestNetWmIcon`, which reads an array of entries (a width word, a
 * height word, then width×height ARGB pixels) and returns the largest valid image, and `svgImage`,
 * which renders an SVG file to a given size. The `image` and `join` helpers build such arrays. A
 * table of cases checks empty, truncated, oversized and overflowing input, and then one image
 * checks that pixel values come back unchanged.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <vector>

#include "tarvolt/os/window_icon.h"

using tarvolt::largestNetWmIcon;

namespace {

// One entry: width and height, then w*h copies of the same pixel, with the count computed in
// size_t.
std::vector<std::uint32_t> image(std::uint32_t w, std::uint32_t h, std::uint32_t argb) {
  std::vector<std::uint32_t> v{w, h};
  v.insert(v.end(), std::size_t(w) * h, argb);
  return v;
}

// Puts entries back to back in the given order, as several icons in one array.
std::vector<std::uint32_t> join(std::initializer_list<std::vector<std::uint32_t>> parts) {
  std::vector<std::uint32_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

TEST(NetWmIcon, TakesTheLargestImageAndStopsAtTheFirstBadEntry) {
  const std::uint32_t green = 0xff00c000, red = 0xffc00000;
  struct Case {
    const char* what;
    std::vector<std::uint32_t> data;
    // Every expected image here is square, so one side is enough.
    int side;  // of the image expected, 0 for none
  } cases[] = {
      {"empty", {}, 0},
      {"size only", {16, 16}, 0},
      {"zero width", image(0, 4, red), 0},
      {"one small, one large", join({image(2, 2, green), image(5, 5, red)}), 5},
      {"large first", join({image(5, 5, red), image(2, 2, green)}), 5},
      {"truncated pixels",
       [] {
         auto v = image(4, 4, red);
         // Announces 16 pixels but holds 15, so the only entry is incomplete and nothing is
         // returned.
         v.pop_back();
         return v;
       }(),
       0},
      {"truncated second keeps the first", join({image(3, 3, red), {8, 8, 1, 2, 3}}), 3},
      {"side above 4096", {5000, 1, 0}, 0},
      {"sizes whose product overflows", {0xffffffff, 0xffffffff, 1, 2}, 0},
      {"garbage after a good image", join({image(2, 2, green), {0, 0, 7}}), 2},
  };
  // For "truncated second keeps the first", the 8×8 entry needs 64 pixels but has 3, so reading
  // stops there and the 3×3 image already read is kept.
  for (const auto& c : cases) {
    auto got = largestNetWmIcon(c.data.data(), c.data.size());
    if (c.side == 0) {
      EXPECT_FALSE(got) << c.what;
    } else {
      ASSERT_TRUE(got) << c.what;
      EXPECT_EQ(got->size(), QSize(c.side, c.side)) << c.what;
    }
  }
  // A non-square 3×2 image, read at its bottom-right pixel, must come back with the value it was
  // given.
  const auto data = image(3, 2, 0x80102030);
  auto got = largestNetWmIcon(data.data(), data.size());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->pixel(2, 1), 0x80102030u) << "ARGB kept, alpha included";
}

TEST(SvgIcon, TextIsDrawnWhateverTheApplicationsPixelSizedFont) {
  // A launcher icon made of text only (the terminal's "XT"): the size is on the inner span.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("letters.svg");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Only the inner span carries a font size; the outer text sets line-height 0%.
  file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">)"
             R"(<text x="4" y="44" style="line-height:0%;fill:#ff0000">)"
             R"(<tspan style="font-size:52px;line-height:1.25">X</tspan></text></svg>)");
  file.close();
  // The application's font is given in pixels, as the theme gives it.
  const QFont before = QGuiApplication::font();
  QFont pixels = before;
  pixels.setPixelSize(14);
  // The font is restored before any assertion, so a failing ASSERT cannot leave later tests with
  // the 14-pixel font.
  QGuiApplication::setFont(pixels);
  const auto image = tarvolt::svgImage(path, {128, 128});
  QGuiApplication::setFont(before);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(128, 128));
  int red = 0;
  for (int y = 0; y < image->height(); ++y)
    for (int x = 0; x < image->width(); ++x) {
      const QColor c = image->pixelColor(x, y);
      // Counts clearly opaque, strongly red pixels. The threshold is 128*128/20 = 819, about 5% of
      // 16384.
      if (c.alpha() > 200 && c.red() > 200 && c.green() < 60) ++red;
    }
  EXPECT_GT(red, 128 * 128 / 20) << "the letter covers a good part of the icon";
  // A file that does not exist gives no image.
  EXPECT_FALSE(tarvolt::svgImage(dir.filePath("missing.svg"), {128, 128}));
}
