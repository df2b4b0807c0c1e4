#pragma once

#include <QByteArray>
#include <QImage>

namespace test_support {

// An 8-bit greyscale PNG of one level, compressed row by row as it is written: a picture of
// hundreds of megapixels in a file of a few hundred kilobytes, never held whole.
QByteArray greyPng(int width, int height, quint8 level = 0);
// The same in 8-bit RGB, every channel at the level.
QByteArray rgbPng(int width, int height, quint8 level = 0);

// A greyscale PNG whose header claims width x height but whose data holds one row of pixels.
QByteArray pngClaiming(int width, int height);

// The image encoded in the format ("JPEG", "BMP", …); a progressive JPEG when asked.
QByteArray encoded(const QImage& image, const char* format, bool progressive = false);

// A picture with something to see in every part: a gradient with a diagonal.
QImage photo(int width, int height);

// Small files whose headers claim more than they hold, or whose sizes as Qt reports them fall
// short of what it would decode:
// a JPEG (progressive or baseline) of 16 x 16 whose frame header claims width x height;
QByteArray jpegClaiming(bool progressive, int width, int height);
// a GIF whose one 1 x 1 frame sits on a screen of width x height;
QByteArray gifOnScreen(int width, int height);
// an icon file whose directory says 16 x 16, holding the PNG;
QByteArray iconHolding(const QByteArray& png);
// a 2 x 2 bitmap whose header claims width x height.
QByteArray bitmapClaiming(int width, int height);

}  // namespace test_support
