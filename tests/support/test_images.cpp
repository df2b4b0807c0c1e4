/*
 * Builds image files for tests: PNGs assembled by hand with zlib so that huge pictures cost little
 * memory, images encoded through Qt's writers, and small JPEG, GIF, icon and bitmap files whose
 * headers are patched to claim other sizes. pngOf does the PNG work for greyPng, rgbPng and
 * pngClaiming, and photo supplies the pixels that jpegClaiming and bitmapClaiming encode and then
 * patch.
 */
#include "tests/support/test_images.h"

#include <zlib.h>
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <vector>

namespace test_support {

namespace {

void appendBigEndian(QByteArray& out, quint32 value) {
  char bytes[4];
  qToBigEndian(value, bytes);
  out.append(bytes, 4);
}

// A chunk is the length of the data alone, then the type and the data, then a CRC-32 taken over
// the type and the data, which is why the CRC is computed over typed.
void appendChunk(QByteArray& out, const char* type, const QByteArray& data) {
  const QByteArray typed = QByteArray(type, 4) + data;
  appendBigEndian(out, quint32(data.size()));
  out += typed;
  appendBigEndian(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()),
                                     uInt(typed.size()))));
}

// An 8-bit PNG of one level in every channel (1: greyscale, 3: RGB) that says width x height
// and holds that many rows of pixels.
QByteArray pngOf(int width, int height, int rows, int channels, quint8 level) {
  // The PNG signature.
  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  appendBigEndian(header, quint32(width));
  appendBigEndian(header, quint32(height));
  header.append(char(8));                      // bits per sample
  header.append(char(channels == 3 ? 2 : 0));  // RGB or greyscale
  header.append(3, '\0');                      // deflate, adaptive filters, not interlaced
  appendChunk(out, "IHDR", header);

  // Each row: filter "none", then the pixels.
  std::vector<Bytef> row(std::size_t(width) * channels + 1, level);
  row[0] = 0;
  // Runs only: as small for a picture of one level, and quicker.
  z_stream z{};
  // The same row is fed to deflate once per picture row, so only one row and one 64 KiB output
  // buffer are ever held, whatever the height.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_RLE);
  QByteArray data;
  std::vector<Bytef> chunk(1 << 16);
  for (int y = 0; y < rows; ++y) {
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    // The last row finishes the stream; when rows is 0 the loop never runs and the IDAT chunk
    // stays empty.
    const int flush = y + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
    // Repeats while deflate fills the whole buffer, since it may then hold more output; a buffer
    // left partly empty means it has taken this row in.
    do {
      z.next_out = chunk.data();
      z.avail_out = uInt(chunk.size());
      deflate(&z, flush);
      data.append(reinterpret_cast<const char*>(chunk.data()), int(chunk.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  appendChunk(out, "IDAT", data);
  appendChunk(out, "IEND", {});
  return out;
}

}  // namespace

QByteArray greyPng(int width, int height, quint8 level) {
  return pngOf(width, height, height, 1, level);
}

QByteArray rgbPng(int width, int height, quint8 level) {
  return pngOf(width, height, height, 3, level);
}

QByteArray pngClaiming(int width, int height) { return pngOf(width, height, 1, 1, 0); }

QByteArray encoded(const QImage& image, const char* format, bool progressive) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  writer.write(image);
  return bytes;
}

QImage photo(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, QColor("#3BA7FF"));
  gradient.setColorAt(1, QColor("#FFA1AC"));
  p.fillRect(image.rect(), gradient);
  p.setPen(QPen(Qt::black, std::max(1, width / 100)));
  p.drawLine(0, 0, width, height);
  return image;
}

namespace {

void putBigEndian16(QByteArray& bytes, int at, int value) {
  qToBigEndian(quint16(value), bytes.data() + at);
}
void putLittleEndian16(QByteArray& bytes, int at, int value) {
  qToLittleEndian(quint16(value), bytes.data() + at);
}
void putLittleEndian32(QByteArray& bytes, int at, qint32 value) {
  qToLittleEndian(value, bytes.data() + at);
}

}  // namespace

QByteArray jpegClaiming(bool progressive, int width, int height) {
  // Encodes a real 16 x 16 JPEG, finds the first frame marker of the asked kind and overwrites the
  // height 5 bytes past it and the width 7 bytes past it, each as 16 bits, so both must fit in
  // 0..65535.
  QByteArray jpeg = encoded(photo(16, 16), "JPEG", progressive);
  const int frame = jpeg.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
  putBigEndian16(jpeg, frame + 5, height);
  putBigEndian16(jpeg, frame + 7, width);
  return jpeg;
}

QByteArray gifOnScreen(int width, int height) {
  QByteArray gif("GIF89a");
  gif.append(4, '\0');
  // These two 16-bit little-endian sizes go into the four zero bytes appended just above, at bytes
  // 6 and 8.
  putLittleEndian16(gif, 6, width);
  putLittleEndian16(gif, 8, height);
  gif.append("\x80\0\0\0\0\0\xff\xff\xff", 9);                   // colour table of two
  gif.append(",\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 16);  // the frame, then the end
  return gif;
}

QByteArray iconHolding(const QByteArray& png) {
  QByteArray ico("\0\0\x01\0\x01\0", 6);
  QByteArray entry("\x10\x10\0\0\x01\0\x20\0", 8);
  entry.append(8, '\0');
  putLittleEndian32(entry, 8, png.size());
  // The PNG starts after the 6 header bytes and the single 16-byte entry, at byte 22; the entry
  // holds the PNG's size at byte 8 and this offset at byte 12.
  putLittleEndian32(entry, 12, 6 + 16);
  return ico + entry + png;
}

QByteArray bitmapClaiming(int width, int height) {
  QByteArray bmp = encoded(photo(2, 2), "BMP");
  // Width and height overwrite 32-bit little-endian fields at bytes 18 and 22 of a real 2 x 2
  // bitmap.
  putLittleEndian32(bmp, 18, width);
  putLittleEndian32(bmp, 22, height);
  return bmp;
}

}  // namespace test_support
