#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>

#include "platform/clipboard/clipboard_targets.h"

using namespace platform;
using foundation::Bytes;

namespace {

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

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

  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "BMP"));
  ClipboardSnapshot converted;
  decodeTarget({"image/bmp", ClipboardKind::image}, Bytes(bmp.begin(), bmp.end()), converted);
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
