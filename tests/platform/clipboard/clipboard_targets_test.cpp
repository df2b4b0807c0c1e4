/*
 * Tests the clipboard helpers that need no clipboard. targetsToRead picks which offered targets to
 * fetch, and decodeTarget fills a ClipboardSnapshot from a target's bytes or received text.
 * pathsOfUriList turns a link list into local paths, and pngDamage says why PNG bytes are
 * incomplete. CapturingLogSink collects the log lines, so tests can check that each skipped or
 * changed item is reported once and without its content. Images are made in memory with Qt's
 * encoders, or by test_support builders whose headers claim sizes their bytes do not hold.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <QBuffer>
#include <QImage>

#include "foundation/log/log.h"
#include "platform/clipboard/clipboard_targets.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/support/test_images.h"

using namespace platform;
using foundation::Bytes;

namespace {

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A 3 x 2 image in the format.
Bytes encodedImage(const char* format) {
  // Written through a QBuffer, so the bytes are exactly what Qt's encoder for the named format
  // produces.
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
      {{"TARGETS", "MULTIPLE", "text/html"}, {"text/html"}},
      {{"text/html", "UTF8_STRING", "text/plain"}, {"UTF8_STRING"}},
      {{"text/uri-list", "text/html"}, {"text/uri-list", "text/html"}},
  };
  // In these cases, targets without a kind (TARGETS, TIMESTAMP, MULTIPLE, the copied-files target)
  // are never chosen. UTF8_STRING wins over text/plain, STRING and TEXT, and text/plain wins over
  // STRING. PNG wins over BMP, and BMP over JPEG. A link list comes before text, and HTML is read
  // only when no plain text target is offered.
  for (const auto& c : cases)
    EXPECT_EQ(namesOf(targetsToRead(c.offered)), c.chosen) << ::testing::PrintToString(c.offered);
}

TEST(ClipboardTargets, DecodingFillsOnlyItsKindOrNothing) {
  ClipboardSnapshot files;
  // The comment line is dropped, the https entry keeps its place as an empty path, and %20 is
  // decoded to a space.
  decodeTarget({"text/uri-list", ClipboardKind::files},
               bytesOf("# copied\r\nhttps://example.com/x\r\nfile:///tmp/a%20b.txt\r\n"), files);
  EXPECT_EQ(files.filePaths, (std::vector<std::string>{"", "/tmp/a b.txt"}));

  ClipboardSnapshot links;
  // Unlike the mixed list above, a list with no local path at all leaves filePaths empty instead
  // of holding one empty entry.
  decodeTarget({"text/uri-list", ClipboardKind::files}, bytesOf("https://example.com/\n"), links);
  EXPECT_TRUE(links.filePaths.empty()) << "no local file: the next kind is tried";

  ClipboardSnapshot latin;
  // STRING is read as Latin-1: the single byte 0xe9 becomes its two-byte UTF-8 form.
  decodeTarget({"STRING", ClipboardKind::text}, Bytes{'c', 'a', 'f', 0xe9}, latin);
  EXPECT_EQ(latin.text, "caf\xc3\xa9");
  ClipboardSnapshot utf8;
  decodeTarget({"UTF8_STRING", ClipboardKind::text}, bytesOf("  h\xc3\xa9  "), utf8);
  EXPECT_EQ(utf8.text, "  h\xc3\xa9  ") << "white space is content";
  ClipboardSnapshot empty;
  // An empty payload leaves text unset, not holding an empty string.
  decodeTarget({"UTF8_STRING", ClipboardKind::text}, Bytes{}, empty);
  EXPECT_FALSE(empty.text);

  ClipboardSnapshot converted;
  // A BMP is converted: the stored bytes must load as PNG with the original 3 x 2 size.
  decodeTarget({"image/bmp", ClipboardKind::image}, encodedImage("BMP"), converted);
  ASSERT_TRUE(converted.image);
  QImage back;
  ASSERT_TRUE(back.loadFromData(converted.image->data(), int(converted.image->size()), "PNG"));
  EXPECT_EQ(back.size(), QSize(3, 2));
  ClipboardSnapshot png;
  // PNG bytes are stored without being decoded, so even three bytes that are no picture pass
  // through.
  decodeTarget({"image/png", ClipboardKind::image}, Bytes{1, 2, 3}, png);
  EXPECT_EQ(png.image, (Bytes{1, 2, 3})) << "PNG is kept byte for byte";
  ClipboardSnapshot junk;
  // Other formats are decoded, so the same three bytes given as BMP leave image unset.
  decodeTarget({"image/bmp", ClipboardKind::image}, Bytes{1, 2, 3}, junk);
  EXPECT_FALSE(junk.image);
}

// Each entry of a "text/uri-list" gives its local path byte for byte, or an
// empty text (and, for a file link, one log line) when it names none here.
TEST(ClipboardTargets, UriListEntriesGiveTheirExactLocalPathOrNothing) {
  using namespace std::string_literals;
  // One byte short of the buffer is passed, so the zeroed last byte keeps the name terminated even
  // if gethostname truncates it.
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  // Accepted in these cases: trailing NULs, CRLF or LF endings, comments and blank lines,
  // localhost in any letter case, this machine's own host name, a single slash after file:,
  // percent escapes including %3F and %23, and raw UTF-8. Rejected with a reason: another host, an
  // escaped NUL, bytes that are not UTF-8, a short or non-hex escape, a literal fragment, a
  // relative path and a missing path. A non-file link gives an empty entry with no log line.
  const struct {
    std::string list;
    std::vector<std::string> paths;
    const char* skipped;  // the reason said, when a file link is skipped
  } cases[] = {
      {"file:///tmp/one.txt\0"s, {"/tmp/one.txt"}, nullptr},
      {"file:///tmp/a\r\nfile:///tmp/b\r\n\0\0"s, {"/tmp/a", "/tmp/b"}, nullptr},
      {"file:///tmp/lf\n", {"/tmp/lf"}, nullptr},
      {"# a comment\r\n\r\nfile:///tmp/c\r\n", {"/tmp/c"}, nullptr},
      {"file://localhost/tmp/d", {"/tmp/d"}, nullptr},
      {"FILE://LocalHost/tmp/e", {"/tmp/e"}, nullptr},
      {"file://" + std::string(host) + "/tmp/f", {"/tmp/f"}, nullptr},
      {"file:/tmp/g", {"/tmp/g"}, nullptr},
      {"file:///tmp/a%20report.txt", {"/tmp/a report.txt"}, nullptr},
      {"file:///tmp/caf%C3%A9%3F%23", {"/tmp/caf\xc3\xa9?#"}, nullptr},
      {"file:///tmp/caf\xc3\xa9", {"/tmp/caf\xc3\xa9"}, nullptr},
      {"https://example.com/x\r\nfile:///tmp/h", {"", "/tmp/h"}, nullptr},
      {"file://otherhost/tmp/i", {""}, "another host"},
      {"file:///tmp/j%00.txt", {""}, "a NUL in its path"},
      {"file:///tmp/k%FF", {""}, "a path that is not UTF-8"},
      {"file:///tmp/l%2", {""}, "a malformed escape"},
      {"file:///tmp/m%zz", {""}, "a malformed escape"},
      {"file:///tmp/n#part", {""}, "a query or fragment"},
      {"file:relative/o", {""}, "no absolute path"},
      {"file://host-only", {""}, "no path"},
      {"file://otherhost/p\r\nfile:///tmp/q", {"", "/tmp/q"}, "another host"},
  };
  for (const auto& c : cases) {
    // A fresh sink per case, so the count below covers only this list's entries.
    foundation::CapturingLogSink log;
    EXPECT_EQ(pathsOfUriList(bytesOf(c.list)), c.paths) << ::testing::PrintToString(c.list);
    const auto said = log.matching("naming no exact path on this machine");
    if (!c.skipped) {
      EXPECT_TRUE(said.empty()) << ::testing::PrintToString(c.list);
      continue;
    }
    // Exactly one line per list, even when a skipped file link sits beside a kept one; the check
    // for "tmp" keeps the path itself out of the message.
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(c.list);
    EXPECT_NE(said[0].message.find(c.skipped), std::string::npos) << said[0].message;
    EXPECT_EQ(said[0].message.find("tmp"), std::string::npos) << "no content in the log";
  }
}

// A text target received as text decodes as its bytes would: Latin-1 converted, invalid UTF-8
// replaced, empty text nothing.
TEST(ClipboardTargets, TextReceivedAsTextDecodesAsItsBytes) {
  // Each target is decoded twice, once from received text and once from the same bytes, and both
  // snapshots must agree on text and html.
  const struct {
    ClipboardTarget target;
    std::string received;
  } cases[] = {
      {{"UTF8_STRING", ClipboardKind::text}, "  h\xc3\xa9  "},
      {{"STRING", ClipboardKind::text}, "caf\xe9"},
      {{"text/plain", ClipboardKind::text}, "bad \xff byte"},
      {{"text/html", ClipboardKind::html}, "<p>H\xc3\xa9</p>"},
      {{"UTF8_STRING", ClipboardKind::text}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.name + ": " + c.received);
    ClipboardSnapshot asText, asBytes;
    decodeTarget(c.target, c.received, asText);
    decodeTarget(c.target, bytesOf(c.received), asBytes);
    EXPECT_EQ(asText.text, asBytes.text);
    EXPECT_EQ(asText.html, asBytes.html);
  }
}

TEST(ClipboardTargets, HtmlIsDecodedLikeText) {
  ClipboardSnapshot html;
  // The trailing newline is kept, and html is filled while text stays unset.
  decodeTarget({"text/html", ClipboardKind::html}, bytesOf("<p>H\xc3\xa9</p>\n"), html);
  EXPECT_EQ(html.html, "<p>H\xc3\xa9</p>\n");
  EXPECT_FALSE(html.text);
  ClipboardSnapshot empty;
  decodeTarget({"text/html", ClipboardKind::html}, Bytes{}, empty);
  EXPECT_FALSE(empty.html);
}

// What decoding changes or skips is said in one line each, never with the content.
TEST(ClipboardTargets, ReplacedTextAndSkippedImagesAreSaid) {
  foundation::CapturingLogSink log;
  ClipboardSnapshot text;
  // The input is 4 + 2 + 4 = 10 bytes, the count the log line gives; each invalid byte becomes the
  // three-byte replacement character.
  decodeTarget({"UTF8_STRING", ClipboardKind::text}, bytesOf("pass\xff\xfeword"), text);
  EXPECT_EQ(text.text, "pass\xef\xbf\xbd\xef\xbf\xbdword") << "kept, with U+FFFD";
  ClipboardSnapshot valid;
  // Valid UTF-8 logs nothing, so only this case's text line and the BMP line are expected below.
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

// A copy offered in another image format is converted to PNG only when its decoding stays
// within the budget; beyond it, the image is skipped with one line that gives its size.
TEST(ClipboardTargets, OtherImageKindsAreConvertedWithinTheDecodingBudget) {
  // 9000 x 9000 = 81,000,000 grey pixels that compress into a small PNG, placed inside an icon
  // below.
  const QByteArray huge = test_support::greyPng(9000, 9000);
  const auto bytes = [](const QByteArray& b) { return Bytes(b.begin(), b.end()); };
  struct Case {
    const char* type;
    QByteArray image;
    QSize converted;  // invalid: skipped
    const char* said;
  } cases[] = {
      {"image/jpeg", test_support::encoded(test_support::photo(1600, 1200), "JPEG"),
       QSize(1600, 1200), nullptr},
      {"image/bmp",
       test_support::bitmapClaiming(16384, 16384),
       {},
       "(image/bmp, 70 bytes) is 16384 x 16384 pixels"},
      {"image/x-icon",
       test_support::iconHolding(huge),
       {},
       "is 9000 x 9000 pixels, more than one decoding may hold"},
      {"image/gif", test_support::gifOnScreen(9000, 9000), {}, "is 9000 x 9000 pixels"},
      {"image/jpeg",
       test_support::encoded(test_support::photo(40, 30), "JPEG").left(100),
       {},
       "cannot be decoded; it is skipped"},
  };
  // Only the 1600 x 1200 JPEG is converted. The others are skipped for the size their header
  // claims: 16384 x 16384 from a 70-byte bitmap, and 9000 x 9000 from the icon's inner PNG or the
  // GIF's screen. The JPEG cut to 100 bytes is skipped because it does not decode. A converted
  // case must log nothing, and each skipped one exactly one line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    foundation::CapturingLogSink log;
    ClipboardSnapshot out;
    decodeTarget({c.type, ClipboardKind::image}, bytes(c.image), out);
    const auto records = log.records();
    if (c.converted.isValid()) {
      ASSERT_TRUE(out.image);
      QImage back;
      ASSERT_TRUE(back.loadFromData(out.image->data(), int(out.image->size()), "PNG"));
      EXPECT_EQ(back.size(), c.converted);
      EXPECT_TRUE(records.empty());
      continue;
    }
    EXPECT_FALSE(out.image);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].message.find(c.said), std::string::npos) << records[0].message;
  }
}

TEST(ClipboardTargets, APngIsCompleteWhenItsChunksRunToTheEndChunk) {
  const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Builds a chunk in the PNG layout: a four-byte big-endian length with only its low byte set,
  // the four-letter type, then that many zero data bytes and a zero CRC. The whole PNG passes with
  // these zero CRCs, which shows pngDamage follows lengths and types, not checksums.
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
  // whole is 8 + 25 + 17 + 12 = 62 bytes, with the IEND chunk at bytes 50 to 61; dropping 5 leaves
  // 57, which ends inside that chunk.
  const Bytes whole = join({signature, chunk("IHDR", 13), chunk("IDAT", 5), chunk("IEND", 0)});
  EXPECT_EQ(pngDamage(whole), std::nullopt);
  EXPECT_EQ(pngDamage(encodedImage("PNG")), std::nullopt);
  // In the last case a declared length of 0xffffffff runs far beyond the 20 bytes present, and it
  // is reported like any other cut chunk.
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
