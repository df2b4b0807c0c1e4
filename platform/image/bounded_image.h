#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace platform {

// Every picture a copy brings (the history's images and image files, the icons in their
// metadata, a conversion at capture) is decoded through here. The header is read first: the
// picture's size, with the formats whose size Qt reports short of what it allocates mended (a
// GIF's screen, the pictures inside an icon file), and how a JPEG is laid out, since it can be
// decoded scaled down. A decoding that would hold more memory than its budget is not started: a
// PNG of a few hundred kilobytes can hold 20000 x 20000 pixels. The encoded bytes are only
// read. Any thread.

// What one decoding may hold at most.
inline constexpr qint64 kImageDecodeBudget = 64 * 1024 * 1024;

// An encoded picture: its bytes when there are any (shared, not copied), else its file.
struct ImageSource {
  QByteArray bytes;
  QString path;
};

// The size a picture is wanted at, in device pixels.
struct ImageRequest {
  enum class Fit {
    own,     // its own size
    within,  // made smaller (never larger) to fit inside the box
    cover,   // the box filled: the middle part of the box's shape, scaled to the box
  };
  Fit fit = Fit::own;
  QSize box;
  bool autoTransform = false;  // turned as the file says (a photo's orientation)
  qint64 budget = kImageDecodeBudget;
};

// What the header says, before anything is decoded.
struct ImageHeader {
  QByteArray format;  // empty: no kind of picture Qt reads
  QSize size;         // as shown (turned, when asked to); invalid when the header gives none
  qint64 cost = 0;    // bytes the decoding asked for would hold at most
};

struct BoundedImage {
  enum class Outcome { decoded, tooLarge, failed };
  Outcome outcome = Outcome::failed;
  QImage image;  // decoded: at the size asked for
  QSize size;    // the picture's own size, when known (also when it is too large)

  bool decoded() const { return outcome == Outcome::decoded; }
  bool tooLarge() const { return outcome == Outcome::tooLarge; }
};

// Reads the header only.
ImageHeader inspectImage(const ImageSource& source, const ImageRequest& request = {});

// Decodes the picture at the size asked for, unless its header names no size, or a cost above
// the budget (tooLarge, with the size).
BoundedImage readImage(const ImageSource& source, const ImageRequest& request = {});

}  // namespace platform
