#include "platform/image/bounded_image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRect>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace {

using Fit = ImageRequest::Fit;

std::unique_ptr<QIODevice> openSource(const ImageSource& source) {
  if (!source.bytes.isEmpty()) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(source.bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
  }
  if (source.path.isEmpty()) return nullptr;
  auto file = std::make_unique<QFile>(source.path);
  if (!file->open(QIODevice::ReadOnly)) return nullptr;
  return file;
}

// Up to n bytes at pos.
QByteArray readAt(QIODevice& device, qint64 pos, qint64 n) {
  if (pos < 0 || !device.seek(pos)) return {};
  return device.read(n);
}

quint32 le16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 le32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint32 be16(const QByteArray& b, int at) { return qFromBigEndian<quint16>(b.constData() + at); }
quint32 be32(const QByteArray& b, int at) { return qFromBigEndian<quint32>(b.constData() + at); }

QSize sizeOf(qint64 width, qint64 height) {
  constexpr qint64 most = std::numeric_limits<int>::max();
  return QSize(int(std::min(width, most)), int(std::min(height, most)));
}

// Qt gives a GIF's first frame's size but decodes onto its whole screen.
QSize gifScreen(QIODevice& device) {
  const QByteArray head = readAt(device, 0, 10);
  if (head.size() < 10 || !head.startsWith("GIF")) return {};
  return QSize(int(le16(head, 6)), int(le16(head, 8)));
}

// An icon's or a cursor's directory header.
bool isIcon(const QByteArray& head) {
  return head.size() == 4 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) &&
         head[3] == 0;
}

// Qt gives an icon's size from its directory, but decodes a PNG inside at the PNG's own size:
// the largest of the directory's pictures as their own headers say.
QSize largestIcon(QIODevice& device) {
  const QByteArray head = readAt(device, 0, 6);
  if (head.size() < 6) return {};
  const QByteArray directory = readAt(device, 6, qint64(le16(head, 4)) * 16);
  QSize largest;
  for (int at = 0; at + 16 <= directory.size(); at += 16) {
    const int width = quint8(directory[at]) ? quint8(directory[at]) : 256;
    const int height = quint8(directory[at + 1]) ? quint8(directory[at + 1]) : 256;
    QSize entry(width, height);
    const QByteArray inner = readAt(device, le32(directory, at + 12), 24);
    if (inner.size() >= 24 && inner.startsWith("\x89PNG")) {
      entry = sizeOf(be32(inner, 16), be32(inner, 20));
    } else if (inner.size() >= 12) {
      // A bitmap's header: its height counts the mask too.
      const qint64 w = qint32(le32(inner, 4)), h = qint32(le32(inner, 8));
      entry = sizeOf(std::llabs(w), std::llabs(h) / 2);
    }
    largest = largest.expandedTo(entry);
  }
  return largest;
}

// How a JPEG is laid out, as far as memory goes: with more than one scan (progressive, or its
// components in scans of their own) the decoder keeps every DCT coefficient of the picture,
// two bytes each, whatever size it is decoded at.
struct JpegLayout {
  bool multiScan = true;                      // not known counts as the costly case
  std::vector<std::pair<int, int>> sampling;  // each component's horizontal, vertical factor
};

JpegLayout jpegLayout(QIODevice& device) {
  JpegLayout out;
  std::size_t components = 0;
  bool progressive = false;
  qint64 at = 2;  // past the start of image
  for (int segments = 0; segments < 4096; ++segments) {
    QByteArray marker = readAt(device, at, 2);
    if (marker.size() < 2 || quint8(marker[0]) != 0xFF) return out;
    const int code = quint8(marker[1]);
    if (code == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
      at += 2;
      continue;
    }
    const QByteArray length = readAt(device, at + 2, 2);
    if (code == 0xD9 || length.size() < 2) return out;
    const qint64 size = be16(length, 0);
    const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    if (frame) {
      const QByteArray data = readAt(device, at + 4, std::max<qint64>(0, size - 2));
      if (data.size() < 6) return out;
      components = quint8(data[5]);
      progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
      out.sampling.clear();
      for (std::size_t i = 0; i < components && 6 + 3 * i + 1 < std::size_t(data.size()); ++i) {
        const int factors = quint8(data[int(6 + 3 * i + 1)]);
        out.sampling.emplace_back(std::clamp(factors >> 4, 1, 4), std::clamp(factors & 15, 1, 4));
      }
    } else if (code == 0xDA) {
      const QByteArray scan = readAt(device, at + 4, 1);
      if (scan.isEmpty() || out.sampling.empty()) return out;
      out.multiScan = progressive || std::size_t(quint8(scan[0])) < components;
      return out;
    }
    at += 2 + size;
  }
  return out;
}

// Qt reads a PNG scaled line by line, never whole, when it decodes into 32 bits and its lines
// come in order (not interlaced).
bool readsPngScaled(QImage::Format form, QIODevice& device) {
  if (form != QImage::Format_RGB32 && form != QImage::Format_ARGB32) return false;
  const QByteArray head = readAt(device, 0, 29);
  return head.size() == 29 && head.mid(12, 4) == "IHDR" && head[28] == 0;
}

// The coefficients a multi-scan JPEG keeps: 64 of two bytes per 8 x 8 block of each component,
// the blocks rounded up to whole sampling units.
double coefficientBytes(QSize size, const JpegLayout& layout) {
  auto sampling = layout.sampling;
  if (sampling.empty()) sampling.assign(3, {1, 1});
  int maxH = 1, maxV = 1;
  for (const auto& [h, v] : sampling) {
    maxH = std::max(maxH, h);
    maxV = std::max(maxV, v);
  }
  double total = 0;
  for (const auto& [h, v] : sampling) {
    const double across = std::ceil(std::ceil(size.width() * double(h) / (maxH * 8.0)) / h) * h;
    const double down = std::ceil(std::ceil(size.height() * double(v) / (maxV * 8.0)) / v) * v;
    total += across * down * 128;
  }
  return total;
}

// What libjpeg puts out for a scaled read: Qt asks it for the nearest eighth at or above the
// size asked for, then scales the rest of the way.
QSize jpegOutput(QSize size, QSize scaled) {
  const double f =
      std::min(double(size.width()) / scaled.width(), double(size.height()) / scaled.height());
  const int eighths = std::clamp(int(std::ceil(8 / f)), 1, 8);
  return sizeOf(qint64(std::ceil(size.width() * eighths / 8.0)),
                qint64(std::ceil(size.height() * eighths / 8.0)));
}

int depthOf(QImage::Format format) {
  return format == QImage::Format_Invalid ? 32 : int(QImage::toPixelFormat(format).bitsPerPixel());
}

double bytesOf(QSize size, int depth) {
  const double line = std::ceil(size.width() * double(depth) / 32) * 4;
  return line * size.height();
}

// Smooth scaling works on these (the two not premultiplied turn in place); any other form it
// first copies whole into 32 bits.
bool scalesInPlace(QImage::Format format) {
  switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
      return true;
    default:
      return false;
  }
}

// The middle part of the box's shape.
QRect coverPart(QSize size, QSize box) {
  const QSize part = box.scaled(size, Qt::KeepAspectRatio).expandedTo({1, 1});
  return {QPoint((size.width() - part.width()) / 2, (size.height() - part.height()) / 2), part};
}

// Twice the target, when the part is larger than that.
QSize coarseSize(QSize part, QSize target) {
  const QSize twice = target * 2;
  if (part.width() <= twice.width() && part.height() <= twice.height()) return part;
  return part.scaled(twice, Qt::KeepAspectRatio).expandedTo({1, 1});
}

// The size the whole picture is scaled to: for a cover, the size that fills the box.
QSize scaledTo(QSize size, const ImageRequest& request) {
  if (request.box.isEmpty() || request.fit == Fit::own) return size;
  if (request.fit == Fit::within) {
    if (size.width() <= request.box.width() && size.height() <= request.box.height()) return size;
    return size.scaled(request.box, Qt::KeepAspectRatio).expandedTo({1, 1});
  }
  return size.scaled(request.box, Qt::KeepAspectRatioByExpanding).expandedTo({1, 1});
}

struct Plan {
  ImageHeader header;
  QSize decodeAt;            // the reader's scaled size, as stored (not turned); invalid: whole
  bool coarseFirst = false;  // scaled down pixel by pixel first (see planOf)
};

// What decoding the source as asked would hold; reader is the source's, set to read it.
Plan planOf(QImageReader& reader, const ImageSource& source, const ImageRequest& request) {
  Plan plan;
  ImageHeader& header = plan.header;
  header.format = reader.format();
  // The headers looked into here are read through a device of their own.
  const std::unique_ptr<QIODevice> look = openSource(source);
  if (!look) return plan;
  // Qt reads icons without naming their format.
  if (header.format.isEmpty() && reader.canRead() && isIcon(readAt(*look, 0, 4)))
    header.format = "ico";
  if (header.format.isEmpty()) return plan;
  const bool icon = header.format == "ico" || header.format == "cur";
  QSize stored = reader.size();
  if (header.format == "gif") stored = stored.expandedTo(gifScreen(*look));
  if (icon) stored = stored.expandedTo(largestIcon(*look));
  if (!stored.isValid() || stored.isEmpty()) return plan;
  const auto transformation =
      request.autoTransform ? reader.transformation() : QImageIOHandler::TransformationNone;
  const bool turned = transformation & QImageIOHandler::TransformationRotate90;
  header.size = turned ? stored.transposed() : stored;

  const QImage::Format form = reader.imageFormat();
  const int depth = depthOf(form);
  const QSize scaled = scaledTo(header.size, request);
  const bool scaling = scaled != header.size;
  const bool cover = request.fit == Fit::cover && !request.box.isEmpty();
  double cost = 0;
  if (header.format == "jpeg") {
    const JpegLayout layout = jpegLayout(*look);
    if (layout.multiScan) cost += coefficientBytes(stored, layout);
    QSize out = stored;
    if (scaling) {
      plan.decodeAt = turned ? scaled.transposed() : scaled;
      out = jpegOutput(stored, plan.decodeAt);
    }
    cost += bytesOf(out, depth);
    if (scaling && out != plan.decodeAt)
      cost += (depth < 32 ? bytesOf(out, 32) : 0) + bytesOf(plan.decodeAt, 32);
    if (transformation != QImageIOHandler::TransformationNone) cost += bytesOf(scaled, 32);
    if (cover) cost += bytesOf(request.box, 32);
  } else if (header.format == "svg" || header.format == "svgz") {
    // Drawn at the size asked for.
    if (scaling) plan.decodeAt = scaled;
    cost = bytesOf(scaled, 32) + (cover ? bytesOf(request.box, 32) : 0);
  } else if (header.format == "png" && scaling && readsPngScaled(form, *look)) {
    // Qt reads it line by line into the scaled picture.
    plan.decodeAt = turned ? scaled.transposed() : scaled;
    cost = bytesOf(scaled, 32) + bytesOf(QSize(stored.width(), 2), 64) +
           (cover ? bytesOf(request.box, 32) : 0);
  } else {
    // Decoded whole, then cut and scaled here.
    cost = bytesOf(stored, depth);
    if (transformation != QImageIOHandler::TransformationNone) cost += bytesOf(stored, depth);
    if (scaling || (cover && header.size != request.box)) {
      const QSize part = cover ? coverPart(header.size, request.box).size() : header.size;
      const QSize target = cover ? request.box : scaled;
      // The part is cut without a copy, unless its pixels are smaller than bytes.
      cost += (part != header.size && depth % 8 ? bytesOf(part, depth) : 0) + bytesOf(target, 32);
      if (!scalesInPlace(form)) {
        // Smooth scaling would copy the part whole into 32 bits. When that passes the budget,
        // the part is first taken down to twice the size shown, pixel by pixel in its own form.
        const double whole = bytesOf(part, 32);
        const QSize coarse = coarseSize(part, target);
        const double coarser = bytesOf(coarse, depth) + bytesOf(coarse, 32);
        plan.coarseFirst = cost + whole > request.budget && coarser < whole;
        cost += plan.coarseFirst ? coarser : whole;
      }
    }
  }
  header.cost = qint64(std::min(cost, double(std::numeric_limits<qint64>::max() / 2)));
  return plan;
}

// Into the forms smooth scaling works on, in place: it would copy the picture into them first.
void premultiply(QImage& image) {
  if (image.format() == QImage::Format_ARGB32)
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
  else if (image.format() == QImage::Format_RGBA64)
    image.convertTo(QImage::Format_RGBA64_Premultiplied);
}

// The part of the image, sharing its pixels when they are whole bytes (its lines then start
// at most 3 pixels further left, on 32-bit boundaries): valid while image is.
QImage partOf(QImage& image, const QRect& part) {
  if (part.size() == image.size()) return image;
  if (image.depth() % 8) return image.copy(part);
  const int pixelBytes = image.depth() / 8;
  int left = part.left();
  while (left * pixelBytes % 4) --left;
  // Not read-only: giving such a view a colour table would copy it.
  uchar* first = image.scanLine(part.top()) + left * pixelBytes;
  QImage view(first, part.width(), part.height(), image.bytesPerLine(), image.format());
  if (!image.colorTable().isEmpty()) view.setColorTable(image.colorTable());
  return view;
}

QImage fitted(QImage image, const ImageRequest& request, bool coarseFirst) {
  if (request.fit == Fit::own || request.box.isEmpty()) return image;
  const bool within = request.fit == Fit::within;
  const QSize target = within ? scaledTo(image.size(), request) : request.box;
  if (target == image.size()) return image;
  premultiply(image);
  QImage part = partOf(image, within ? image.rect() : coverPart(image.size(), request.box));
  if (coarseFirst && !scalesInPlace(part.format())) {
    const QSize coarse = coarseSize(part.size(), target);
    if (coarse != part.size())
      part = part.scaled(coarse, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  // Copies in any case: the part may share the picture's pixels.
  if (part.size() == target) return part.copy();
  return part.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

ImageHeader inspectImage(const ImageSource& source, const ImageRequest& request) {
  auto device = openSource(source);
  if (!device) return {};
  QImageReader reader(device.get());
  reader.setAutoTransform(request.autoTransform);
  return planOf(reader, source, request).header;
}

BoundedImage readImage(const ImageSource& source, const ImageRequest& request) {
  BoundedImage out;
  auto device = openSource(source);
  if (!device) return out;
  QImageReader reader(device.get());
  reader.setAutoTransform(request.autoTransform);
  const Plan plan = planOf(reader, source, request);
  out.size = plan.header.size;
  if (plan.header.format.isEmpty() || !out.size.isValid() || out.size.isEmpty()) return out;
  if (plan.header.cost > request.budget) {
    out.outcome = BoundedImage::Outcome::tooLarge;
    return out;
  }
  if (plan.decodeAt.isValid()) reader.setScaledSize(plan.decodeAt);
  QImage image = reader.read();
  if (image.isNull()) return out;
  out.image = fitted(std::move(image), request, plan.coarseFirst);
  out.outcome = BoundedImage::Outcome::decoded;
  return out;
}

}  // namespace platform
