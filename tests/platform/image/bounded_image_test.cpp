/*
 * Tests inspectImage and readImage on images given as bytes or as a file path. Each request either
 * keeps the image's own size, fits it within a width, or has it cover a square. inspectImage
 * reports the header size and the decoding cost for the request. readImage decodes only when that
 * cost stays within kImageDecodeBudget; otherwise it reports tooLarge with the size still known,
 * or failed when the bytes give no picture. Several test_support builders write headers claiming
 * large sizes over few bytes.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <functional>

#include "platform/image/bounded_image.h"
#include "tests/support/test_images.h"

using platform::BoundedImage;
using platform::ImageRequest;
using Fit = ImageRequest::Fit;
using Outcome = BoundedImage::Outcome;
using test_support::bitmapClaiming;
using test_support::encoded;
using test_support::gifOnScreen;
using test_support::greyPng;
using test_support::iconHolding;
using test_support::jpegClaiming;
using test_support::photo;

namespace {

// The width and height attributes give the SVG its own size, so 20000 x 20000 is known without
// drawing it.
QByteArray svgOf(int width, int height) {
  return QString(
             "<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2'>"
             "<rect width='%1' height='%2' fill='#3BA7FF'/></svg>")
      .arg(width)
      .arg(height)
      .toUtf8();
}

ImageRequest own() { return {}; }
// within fixes the width and leaves the height at 100000, so only the width limits; cover asks for
// a square that the picture fills.
ImageRequest within(int width) { return {Fit::within, QSize(width, 100000)}; }
ImageRequest cover(int side) { return {Fit::cover, QSize(side, side)}; }

}  // namespace

// Each picture is decoded at the size asked for, or, when that would hold more than one
// decoding's budget, not at all: it is then known by its size alone.
TEST(BoundedImage, DecodesWithinTheBudgetAtTheSizeShown) {
  // 20000 x 20000 = 400,000,000 grey pixels in under 1 MiB, so only the pixel count, not the file
  // size, can refuse it.
  const QByteArray huge = greyPng(20000, 20000);
  ASSERT_LT(huge.size(), 1 << 20) << "huge in pixels, small as a file";
  const QByteArray photoPng = encoded(photo(800, 600), "PNG");
  const QByteArray largeJpeg = encoded(photo(6000, 4000), "JPEG");
  const QByteArray largeProgressive = encoded(photo(6000, 4000), "JPEG", true);
  // Worked sizes: within(332) on 800 x 600 keeps the ratio, giving 600 * 332 / 800 = 249 rows, and
  // on 6000 x 6000 gives 332 x 332. cover(60) gives 60 x 60 in each decoded case. The same large
  // JPEG is tooLarge at its own size yet decoded as a thumbnail, while its progressive form stays
  // tooLarge.
  struct Case {
    const char* what;
    QByteArray bytes;
    ImageRequest request;
    Outcome outcome;
    QSize size;   // as the picture's header gives it
    QSize shown;  // the decoded picture's
  } cases[] = {
      {"a greyscale PNG of 20000 x 20000 in a small file",
       huge,
       cover(60),
       Outcome::tooLarge,
       QSize(20000, 20000),
       {}},
      {"a PNG header that claims 20000 x 20000 over one row of pixels",
       test_support::pngClaiming(20000, 20000),
       cover(60),
       Outcome::tooLarge,
       QSize(20000, 20000),
       {}},
      {"a PNG that ends after its header: no size without its data",
       huge.left(33),
       own(),
       Outcome::failed,
       {},
       {}},
      {"a PNG cut off halfway",
       photoPng.left(photoPng.size() / 2),
       within(332),
       Outcome::failed,
       QSize(800, 600),
       {}},
      {"a photo as PNG, narrowed", photoPng, within(332), Outcome::decoded, QSize(800, 600),
       QSize(332, 249)},
      {"a photo as PNG, as a thumbnail", photoPng, cover(60), Outcome::decoded, QSize(800, 600),
       QSize(60, 60)},
      {"a photo as JPEG, at its own size", encoded(photo(1600, 1200), "JPEG"), own(),
       Outcome::decoded, QSize(1600, 1200), QSize(1600, 1200)},
      {"a JPEG too large to decode whole",
       largeJpeg,
       own(),
       Outcome::tooLarge,
       QSize(6000, 4000),
       {}},
      {"the same decoded scaled down, as a thumbnail", largeJpeg, cover(60), Outcome::decoded,
       QSize(6000, 4000), QSize(60, 60)},
      {"the same progressive: its coefficients are kept whole",
       largeProgressive,
       cover(60),
       Outcome::tooLarge,
       QSize(6000, 4000),
       {}},
      {"a progressive JPEG header that claims 20000 x 20000",
       jpegClaiming(true, 20000, 20000),
       cover(60),
       Outcome::tooLarge,
       QSize(20000, 20000),
       {}},
      {"a GIF of one pixel on a screen of 5000 x 5000",
       gifOnScreen(5000, 5000),
       own(),
       Outcome::tooLarge,
       QSize(5000, 5000),
       {}},
      {"an icon of 16 x 16 holding a PNG of 20000 x 20000",
       iconHolding(huge),
       within(24),
       Outcome::tooLarge,
       QSize(20000, 20000),
       {}},
      {"a bitmap header that claims 16384 x 16384",
       bitmapClaiming(16384, 16384),
       own(),
       Outcome::tooLarge,
       QSize(16384, 16384),
       {}},
      {"a PGM header that claims 20000 x 20000",
       QByteArray("P5 20000 20000 255\n"),
       own(),
       Outcome::tooLarge,
       QSize(20000, 20000),
       {}},
      {"an SVG of 20000 x 20000, at its own size",
       svgOf(20000, 20000),
       own(),
       Outcome::tooLarge,
       QSize(20000, 20000),
       {}},
      {"the same drawn as a thumbnail", svgOf(20000, 20000), cover(60), Outcome::decoded,
       QSize(20000, 20000), QSize(60, 60)},
      {"an RGB PNG of 10000 x 10000, which Qt reads scaled line by line",
       test_support::rgbPng(10000, 10000, 90), cover(60), Outcome::decoded, QSize(10000, 10000),
       QSize(60, 60)},
      {"a greyscale PNG whose 32-bit copy would pass the budget, narrowed",
       greyPng(6000, 6000, 128), within(332), Outcome::decoded, QSize(6000, 6000), QSize(332, 332)},
      {"bytes of no picture", QByteArray(100, 'x'), own(), Outcome::failed, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // inspectImage's size must match the header's, and a case expected to decode must cost no more
    // than the budget.
    const auto header = platform::inspectImage({c.bytes, {}}, c.request);
    EXPECT_EQ(header.size, c.size);
    if (c.outcome == Outcome::decoded) {
      EXPECT_LE(header.cost, platform::kImageDecodeBudget);
    }
    const BoundedImage image = platform::readImage({c.bytes, {}}, c.request);
    EXPECT_EQ(int(image.outcome), int(c.outcome));
    EXPECT_EQ(image.size, c.size);
    // A null QImage has size 0 x 0, which is what a picture that was not decoded must show.
    EXPECT_EQ(image.image.size(), c.shown.isValid() ? c.shown : QSize(0, 0));
  }
}

TEST(BoundedImage, AFileIsReadLikeItsBytesAndAThumbnailKeepsTheMiddle) {
  // Left half red, right half blue, wider than high: the thumbnail is the middle square.
  QImage wide(300, 100, QImage::Format_RGB32);
  wide.fill(Qt::red);
  for (int y = 0; y < 100; ++y)
    for (int x = 150; x < 300; ++x) wide.setPixelColor(x, y, Qt::blue);
  const QString path = QDir::temp().filePath("bounded_image_test.png");
  ASSERT_TRUE(wide.save(path, "PNG"));
  // Traced: cover(20) scales 300 x 100 by 0.2 to 60 x 20 and keeps the middle columns 20 to 39,
  // which come from source columns 100 to 199. The red-blue edge at 150 falls at column 10, so
  // column 2 is red and column 17 blue.
  const BoundedImage thumbnail = platform::readImage({{}, path}, cover(20));
  // The file is removed at once, so the read at the end finds no file and must not decode.
  QFile::remove(path);
  ASSERT_TRUE(thumbnail.decoded());
  EXPECT_EQ(thumbnail.size, QSize(300, 100));
  ASSERT_EQ(thumbnail.image.size(), QSize(20, 20));
  EXPECT_EQ(thumbnail.image.pixelColor(2, 10), QColor(Qt::red));
  EXPECT_EQ(thumbnail.image.pixelColor(17, 10), QColor(Qt::blue));
  EXPECT_FALSE(platform::readImage({{}, path}).decoded()) << "a file gone";
}
