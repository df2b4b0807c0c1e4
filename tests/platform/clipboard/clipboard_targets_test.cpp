#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>

#include "foundation/log/log.h"
#include "platform/clipboard/clipboard_targets.h"
#include "tests/fakes/capturing_log_sink.h"

using namespace platform;
using foundation::Bytes;

namespace {

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A 3 x 2 image in the format.
Bytes encodedImage(const char* format) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return Bytes(bytes.begin(), bytes.end());
}

std::vector<std::string> namesOf(const std::vector<ClipboardTarget>& targets) {
  std::vector<std::string> out;
  for (const auto& t : targets) out.push_back(t.name);
  return out;
}

}  // namespace

TEST(ClipboardTargets, OneTargetPerKindInTheCaptureOrder) {
  struct Case {
    std::vector<std::string> offered;
    std::vector<std::string> chosen;
  } cases[] = {
      {{"TARGETS", "TIMESTAMP", "UTF8_STRING", "STRING", "TEXT"}, {"UTF8_STRING"}},
      {{"STRING", "text/plain"}, {"text/plain"}},
      {{"STRING"}, {"STRING"}},
      {{"image/bmp", "image/jpeg", "image/png", "text/plain"}, {"image/png", "text/plain"}},
      {{"image/bmp", "image/jpeg"}, {"image/bmp"}},
      {{"UTF8_STRING", "text/uri-list", "x-special/gnome-copied-files"},
       {"text/uri-list", "UTF8_STRING"}},
      {{"TARGETS", "MULTIPLE", "text/html"}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(namesOf(targetsToRead(c.offered)), c.chosen) << ::testing::PrintToString(c.offered);
}

TEST(ClipboardTargets, DecodingFillsOnlyItsKindOrNothing) {
  ClipboardSnapshot files;
  decodeTarget({"text/uri-list", ClipboardKind::files},
               bytesOf("# copied\r\nhttps://example.com/x\r\nfile:///tmp/a%20b.txt\r\n"), files);
  EXPECT_EQ(files.filePaths, (std::vector<std::string>{"", "/tmp/a b.txt"}));

  ClipboardSnapshot links;
  decodeTarget({"text/uri-list", ClipboardKind::files}, bytesOf("https://example.com/\n"), links);
  EXPECT_TRUE(links.filePaths.empty()) << "no local file: the next kind is tried";

  ClipboardSnapshot latin;
  decodeTarget({"STRING", ClipboardKind::text}, Bytes{'c', 'a', 'f', 0xe9}, latin);
  EXPECT_EQ(latin.text, "caf\xc3\xa9");
  ClipboardSnapshot utf8;
  decodeTarget({"UTF8_STRING", ClipboardKind::text}, bytesOf("  h\xc3\xa9  "), utf8);
  EXPECT_EQ(utf8.text, "  h\xc3\xa9  ") << "white space is content";
  ClipboardSnapshot empty;
  decodeTarget({"UTF8_STRING", ClipboardKind::text}, Bytes{}, empty);
  EXPECT_FALSE(empty.text);

  ClipboardSnapshot converted;
  decodeTarget({"image/bmp", ClipboardKind::image}, encodedImage("BMP"), converted);
  ASSERT_TRUE(converted.image);
  QImage back;
  ASSERT_TRUE(back.loadFromData(converted.image->data(), int(converted.image->size()), "PNG"));
  EXPECT_EQ(back.size(), QSize(3, 2));
  ClipboardSnapshot png;
  decodeTarget({"image/png", ClipboardKind::image}, Bytes{1, 2, 3}, png);
  EXPECT_EQ(png.image, (Bytes{1, 2, 3})) << "PNG is kept byte for byte";
  ClipboardSnapshot junk;
  decodeTarget({"image/bmp", ClipboardKind::image}, Bytes{1, 2, 3}, junk);
  EXPECT_FALSE(junk.image);
}

// What decoding changes or skips is said in one line each, never with the content.
TEST(ClipboardTargets, ReplacedTextAndSkippedImagesAreSaid) {
  foundation::CapturingLogSink log;
  ClipboardSnapshot text;
  decodeTarget({"UTF8_STRING", ClipboardKind::text}, bytesOf("pass\xff\xfeword"), text);
  EXPECT_EQ(text.text, "pass\xef\xbf\xbd\xef\xbf\xbdword") << "kept, with U+FFFD";
  ClipboardSnapshot valid;
  decodeTarget({"UTF8_STRING", ClipboardKind::text}, bytesOf("h\xc3\xa9"), valid);
  ClipboardSnapshot junk;
  decodeTarget({"image/bmp", ClipboardKind::image}, Bytes{1, 2, 3}, junk);
  const auto records = log.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0].message.find("UTF8_STRING, 10 bytes) is not valid UTF-8"), std::string::npos)
      << records[0].message;
  EXPECT_NE(records[1].message.find("image/bmp, 3 bytes) cannot be decoded; it is skipped"),
            std::string::npos)
      << records[1].message;
  for (const auto& r : records) EXPECT_EQ(r.message.find("pass"), std::string::npos);
}

TEST(ClipboardTargets, APngIsCompleteWhenItsChunksRunToTheEndChunk) {
  const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const auto chunk = [](const char* type, std::uint8_t length) {
    Bytes c{0,
            0,
            0,
            length,
            Bytes::value_type(type[0]),
            Bytes::value_type(type[1]),
            Bytes::value_type(type[2]),
            Bytes::value_type(type[3])};
    c.resize(c.size() + length + 4, 0);  // data and CRC
    return c;
  };
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Bytes whole = join({signature, chunk("IHDR", 13), chunk("IDAT", 5), chunk("IEND", 0)});
  EXPECT_EQ(pngDamage(whole), std::nullopt);
  EXPECT_EQ(pngDamage(encodedImage("PNG")), std::nullopt);
  const struct {
    Bytes bytes;
    const char* why;
  } damaged[] = {
      {Bytes{1, 2, 3}, "it has no PNG signature"},
      {Bytes(whole.begin(), whole.end() - 5), "it ends inside a chunk"},
      {join({signature, chunk("IHDR", 13)}), "it ends before its end chunk"},
      {join({signature, Bytes{0xff, 0xff, 0xff, 0xff, 'I', 'D', 'A', 'T', 0, 0, 0, 0}}),
       "it ends inside a chunk"},
  };
  for (const auto& d : damaged) EXPECT_EQ(pngDamage(d.bytes), std::optional<std::string>(d.why));
}
