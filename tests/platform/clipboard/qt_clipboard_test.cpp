/*
 * Tests QtClipboardAccess and QtClipboardWatcher against the application's real clipboard. Each
 * access call returns a task that runUntilDone drives to its result. Copies from other programs
 * are imitated by putting a QMimeData on the clipboard directly. The tests cover round trips by
 * kind, how written images are offered, how other image formats are converted under the decoding
 * budget, the two formats written for files, and how non-local links and rich text are read. They
 * also check that the watcher reports changes only between start and stop.
 */
#include <gtest/gtest.h>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "foundation/async/event_loop.h"
#include "platform/clipboard/qt_clipboard_access.h"
#include "platform/clipboard/qt_clipboard_watcher.h"
#include "tests/support/test_images.h"

using foundation::runUntilDone;
using platform::QtClipboardAccess;

namespace {

// Encodes through a QBuffer so the PNG bytes can be written as an image copy.
foundation::Bytes pngOf(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return foundation::Bytes(png.begin(), png.end());
}

// Counts notifications, so a test can tell how many clipboard changes reached it.
struct CountingListener : platform::ClipboardListener {
  int changes = 0;
  void onClipboardChanged() override { ++changes; }
};

}  // namespace

TEST(QtClipboardAccess, WritesReadBackByKind) {
  QtClipboardAccess access;
  runUntilDone(access.writeText("héllo"));
  EXPECT_EQ(runUntilDone(access.readText()), "héllo");
  // After a text write there are no file paths and no image left to read.
  EXPECT_TRUE(runUntilDone(access.readFilePaths()).empty());
  EXPECT_FALSE(runUntilDone(access.readImage()));

  runUntilDone(access.writeFilePaths({"/tmp/a b.txt"}));
  EXPECT_EQ(runUntilDone(access.readFilePaths()), std::vector<std::string>{"/tmp/a b.txt"});

  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(Qt::red);
  runUntilDone(access.writeImage(pngOf(image)));
  auto png = runUntilDone(access.readImage());
  ASSERT_TRUE(png);
  QImage back;
  ASSERT_TRUE(back.loadFromData(png->data(), int(png->size()), "PNG"));
  EXPECT_EQ(back.size(), QSize(3, 2));
  // The pixel check shows the image data came back, not just its size.
  EXPECT_EQ(back.pixelColor(1, 1), QColor(Qt::red));
}

// Other image formats come from the decoded image, when it decodes within the budget.
TEST(QtClipboardAccess, AWrittenImageIsOfferedAsItsOwnPngBytes) {
  // Stored bytes another encoder made (no compression), unlike Qt's re-encoding.
  QImage image(7, 5, QImage::Format_ARGB32);
  image.fill(QColor(10, 200, 90));
  QByteArray stored;
  QBuffer buffer(&stored);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "PNG", 100));
  const struct {
    QByteArray png;
    bool decoded;
  } cases[] = {{stored, true}, {test_support::greyPng(9000, 9000), false}};
  for (const auto& c : cases) {
    QtClipboardAccess access;
    runUntilDone(access.writeImage(foundation::Bytes(c.png.begin(), c.png.end())));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->data("image/png"), c.png);
    EXPECT_EQ(mime->hasImage(), c.decoded);
    EXPECT_EQ(runUntilDone(access.readImage()), foundation::Bytes(c.png.begin(), c.png.end()));
  }
}

TEST(QtClipboardAccess, AnotherImageKindIsConvertedFromItsOwnBytesWithinTheBudget) {
  // QClipboard takes ownership of the QMimeData passed to setMimeData, so these objects are not
  // deleted here.
  auto* mime = new QMimeData;
  mime->setData("image/bmp", test_support::encoded(test_support::photo(3, 2), "BMP"));
  QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
  QtClipboardAccess access;
  const auto png = runUntilDone(access.readImage());
  ASSERT_TRUE(png);
  QImage back;
  ASSERT_TRUE(back.loadFromData(png->data(), int(png->size()), "PNG"));
  EXPECT_EQ(back.size(), QSize(3, 2));

  auto* gif = new QMimeData;
  // One pixel on a screen of 9000 x 9000: decoded, it would be the whole screen.
  gif->setData("image/gif", test_support::gifOnScreen(9000, 9000));
  QGuiApplication::clipboard()->setMimeData(gif, QClipboard::Clipboard);
  // Read through the same access, the over-budget GIF gives no image rather than a converted one.
  EXPECT_FALSE(runUntilDone(access.readImage()));
}

// GTK file managers paste only "x-special/gnome-copied-files", written as they write it.
TEST(QtClipboardAccess, WrittenFilesAreOfferedAsALinkListAndAsCopiedFiles) {
  struct Case {
    std::vector<std::string> paths;
    QByteArray copiedFiles;
    QByteArray uriList;
  } cases[] = {
      {{"/tmp/a b.txt"}, "copy\nfile:///tmp/a%20b.txt", "file:///tmp/a%20b.txt\r\n"},
      {{"/tmp/one", "/srv/ü #2.txt"},
       "copy\nfile:///tmp/one\nfile:///srv/%C3%BC%20%232.txt",
       "file:///tmp/one\r\nfile:///srv/%C3%BC%20%232.txt\r\n"},
  };
  // In these cases the copied-files form is "copy" followed by one link per line with no final
  // newline. The link list ends every line with CRLF. Spaces, # and non-ASCII bytes are
  // percent-escaped, and reading gives back the exact paths. One access is reused, so the second
  // write replaces the first.
  QtClipboardAccess access;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copiedFiles.toStdString());
    runUntilDone(access.writeFilePaths(c.paths));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->data("x-special/gnome-copied-files"), c.copiedFiles);
    EXPECT_EQ(mime->data("text/uri-list"), c.uriList);
    EXPECT_EQ(runUntilDone(access.readFilePaths()), c.paths);
  }
}

TEST(QtClipboardAccess, NonLocalLinksGiveEmptyPathsAndHtmlOnlyWithoutText) {
  auto* mime = new QMimeData;
  // Three links: the web link and the one on another host each give an empty path in their place,
  // and only the local one gives /srv/f.
  mime->setUrls({QUrl("https://example.com/x"), QUrl::fromLocalFile("/srv/f"),
                 QUrl("file://otherhost/srv/g")});
  mime->setHtml("<b>bold</b>");
  mime->setText("bold");
  QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
  QtClipboardAccess access;
  EXPECT_EQ(runUntilDone(access.readFilePaths()), (std::vector<std::string>{"", "/srv/f", ""}));
  // With both HTML and text on the clipboard, readHtml gives nothing and readText gives the text.
  EXPECT_FALSE(runUntilDone(access.readHtml())) << "a rich copy is read as its text";
  EXPECT_EQ(runUntilDone(access.readText()), "bold");

  auto* htmlOnly = new QMimeData;
  htmlOnly->setHtml("<p>Hi</p>");
  // With HTML alone the reverse holds: readHtml gives it and readText gives nothing.
  QGuiApplication::clipboard()->setMimeData(htmlOnly, QClipboard::Clipboard);
  EXPECT_EQ(runUntilDone(access.readHtml()), "<p>Hi</p>");
  EXPECT_FALSE(runUntilDone(access.readText()));
}

TEST(QtClipboardWatcher, ReportsClipboardChangesOnlyWhileStarted) {
  platform::QtClipboardWatcher watcher;
  CountingListener listener;
  watcher.addListener(&listener);
  QtClipboardAccess access;
  runUntilDone(access.writeText("before start"));
  // flushEvents runs any queued notification before counting, so a zero here means none was sent
  // before start.
  foundation::flushEvents();
  EXPECT_EQ(listener.changes, 0);

  runUntilDone(watcher.start());
  runUntilDone(access.writeText("one"));
  foundation::flushEvents();
  EXPECT_EQ(listener.changes, 1);

  runUntilDone(watcher.stop());
  runUntilDone(access.writeText("after stop"));
  foundation::flushEvents();
  EXPECT_EQ(listener.changes, 1);
}
