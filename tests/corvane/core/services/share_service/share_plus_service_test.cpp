/*
 * Tests the share service through a fake share sheet, fake paths under a temporary folder, a fake
 * clock fixed at 1700000000123 ms and recording analytics, and also tests the static Share facade
 * that forwards to whichever service is set. Texts and links reach the sheet as text, and files
 * reach it as paths. Image bytes are first written to a file in a per-user private folder, named
 * after the clock, and that file is removed ten seconds of fake clock later whether or not the
 * share succeeded. Each successful share records one share_used event with its content type, and
 * each failure is logged and rethrown.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/services/share_service/share.h"
#include "corvane/core/services/share_service/share_plus_service.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_paths.h"
#include "tests/fakes/fake_share_sheet.h"
#include "tests/fakes/recording_analytics.h"
#include "tests/support/temp_dir.h"

using namespace corvane;
using foundation::runUntilDone;

namespace {

struct Fixture {
  test_support::TempDir dir;
  std::shared_ptr<platform::FakeShareSheet> sheet = std::make_shared<platform::FakeShareSheet>();
  // The fixed time appears in every image file name, so the expected paths can be written out
  // exactly.
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>(
      foundation::DateTime::fromMillisecondsSinceEpoch(1700000000123, true));
  std::shared_ptr<test_fakes::RecordingAnalytics> analytics =
      std::make_shared<test_fakes::RecordingAnalytics>();
  SharePlusService service{
      sheet, std::make_shared<platform::FakePaths>(dir.file("support"), dir.path()), clock};

  // The recorder is installed globally for the fixture's lifetime and removed when the fixture is
  // destroyed, so tests do not see each other's events.
  Fixture() { Analytics::setService(analytics); }
  ~Fixture() { Analytics::setService(nullptr); }

  std::vector<std::string> contentTypes() {
    // Pending events are flushed first so that events queued by the shares are counted.
    foundation::flushEvents();
    std::vector<std::string> out;
    for (const auto& [name, params] : analytics->events)
      if (name == "share_used") out.push_back(params["content_type"].get<std::string>());
    return out;
  }
  // The private folder sits in the temporary folder, and its name carries the current user id.
  std::string privateFolder() const { return dir.file("tarvolt-" + std::to_string(getuid())); }
};

// lstat reads a link itself rather than its target, and only the permission bits are kept; if
// lstat fails, the zeroed stat gives mode 0.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode & 0777;
}

}  // namespace

TEST(SharePlusService, SharesTextsLinksAndFilesAndReportsTheirKinds) {
  Fixture f;
  runUntilDone(f.service.shareText("hello"));
  runUntilDone(f.service.shareUrl("https://example.org/a?b=c"));
  runUntilDone(f.service.shareFile("/home/me/report.pdf"));
  // Links reach the sheet as text, just like plain texts, but analytics still tells the two apart.
  EXPECT_EQ(f.sheet->texts, (std::vector<std::string>{"hello", "https://example.org/a?b=c"}));
  ASSERT_EQ(f.sheet->files.size(), 1u);
  EXPECT_EQ(f.sheet->files[0], (std::vector<std::string>{"/home/me/report.pdf"}));
  EXPECT_EQ(f.contentTypes(), (std::vector<std::string>{"text", "url", "file"}));
}

TEST(SharePlusService, AnImageGoesThroughAPrivateFileRemovedTenSecondsLater) {
  Fixture f;
  const foundation::Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
  std::string shared;
  // The check runs inside the sheet callback because the file exists only while the share is open
  // and until cleanup removes it.
  f.sheet->onFiles = [&](const std::vector<std::string>& paths) {
    shared = paths.at(0);
    // While the share is open the file is there, the owner's alone.
    QFile file(QString::fromStdString(shared));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xFF\xD8\xFF\xE0\x01\x02\x03", 7));
    EXPECT_EQ(modeOf(shared), 0600u);
  };
  runUntilDone(f.service.shareImageBytes(jpeg));
  // The name is shared_image_, then the clock's milliseconds, then an extension chosen from the
  // first bytes.
  EXPECT_EQ(shared, f.privateFolder() + "/shared_image_1700000000123.jpg");
  EXPECT_EQ(modeOf(f.privateFolder()), 0700u);
  EXPECT_EQ(f.contentTypes(), (std::vector<std::string>{"image"}));

  // At 9999 ms after the share the file is still there; one more millisecond reaches the
  // ten-second mark and the file is gone.
  f.clock->advance(std::chrono::milliseconds(9999));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(shared)));
  f.clock->advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(shared)));
}

TEST(SharePlusService, AFailedImageShareIsLoggedRethrownAndStillCleanedUp) {
  Fixture f;
  foundation::CapturingLogSink log;
  // Setting a failure makes the sheet throw with that message, which the service logs and
  // rethrows.
  f.sheet->failure = "no sheet";
  std::string shared;
  f.sheet->onFiles = [&](const std::vector<std::string>& paths) { shared = paths.at(0); };
  EXPECT_THROW(runUntilDone(f.service.shareImageBytes({'G', 'I', 'F', '8', '9', 'a', 0})),
               std::runtime_error);
  // The file was still written and handed to the sheet before the sheet failed.
  EXPECT_EQ(shared, f.privateFolder() + "/shared_image_1700000000123.gif");
  EXPECT_EQ(log.matching("Error sharing image bytes: no sheet", "SharePlusService.shareImageBytes")
                .size(),
            1u);
  EXPECT_TRUE(f.contentTypes().empty());
  f.clock->advance(std::chrono::seconds(10));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(shared)));

  // Text sharing also logs and rethrows, with its own message and source.
  EXPECT_THROW(runUntilDone(f.service.shareText("x")), std::runtime_error);
  EXPECT_EQ(log.matching("Error sharing text: no sheet", "SharePlusService.shareText").size(), 1u);
}

TEST(SharePlusService, TwoImagesInOneMillisecondGetTwoFilesAndNoFileIsFollowedThroughALink) {
  Fixture f;
  runUntilDone(f.service.shareImageBytes({1}));
  runUntilDone(f.service.shareImageBytes({2}));
  ASSERT_EQ(f.sheet->files.size(), 2u);
  // Both shares fall in the same millisecond, so the second name takes a -1 suffix instead of
  // overwriting the first file.
  EXPECT_EQ(f.sheet->files[0][0], f.privateFolder() + "/shared_image_1700000000123.png");
  EXPECT_EQ(f.sheet->files[1][0], f.privateFolder() + "/shared_image_1700000000123-1.png");
  // Ten seconds later both files are removed, and the clock reads 1700000010123, which is the name
  // the next share will try first.
  f.clock->advance(std::chrono::seconds(10));

  // A link planted at the next name is never written through.
  const std::string target = f.dir.file("victim");
  QFile(QString::fromStdString(target)).open(QIODevice::WriteOnly);
  ASSERT_EQ(
      symlink(target.c_str(), (f.privateFolder() + "/shared_image_1700000010123.png").c_str()), 0);
  // The link at that name makes the service choose the -1 name instead, and the link's target
  // stays empty.
  runUntilDone(f.service.shareImageBytes({3}));
  EXPECT_EQ(QFileInfo(QString::fromStdString(target)).size(), 0);
  EXPECT_EQ(f.sheet->files[2][0], f.privateFolder() + "/shared_image_1700000010123-1.png");
}

TEST(SharePlusService, ALinkStandingInForThePrivateFolderIsRefused) {
  Fixture f;
  // If the private folder path is itself a link, the share throws before any file reaches the
  // sheet.
  ASSERT_EQ(symlink(f.dir.path().c_str(), f.privateFolder().c_str()), 0);
  foundation::CapturingLogSink log;
  EXPECT_THROW(runUntilDone(f.service.shareImageBytes({1})), std::exception);
  EXPECT_TRUE(f.sheet->files.empty());
}

TEST(SharePlusService, TheExtensionComesFromTheFirstBytes) {
  // Leading bytes the service does not match give png, and this includes empty and one-byte input;
  // the six-byte GIF prefixes give gif, while the five-byte one does not.
  const std::pair<foundation::Bytes, std::string> cases[] = {
      {{}, "png"},
      {{0xFF}, "png"},
      {{0xFF, 0xD8}, "jpg"},
      {{0xFF, 0xD8, 0xFF}, "jpg"},
      {{0x89, 0x50, 0x4E, 0x47}, "png"},
      {{'G', 'I', 'F', '8', '7', 'a'}, "gif"},
      {{'G', 'I', 'F', '8', '9', 'a', 1}, "gif"},
      {{'G', 'I', 'F', '8', '9'}, "png"},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, "png"},
      {{'I', 'I', 0x2A, 0}, "png"},
  };
  for (const auto& [bytes, extension] : cases)
    EXPECT_EQ(SharePlusService::imageExtension(bytes), extension) << bytes.size() << " bytes";
}

TEST(Share, WithoutAServiceEachCallLogsAndSharesNothing) {
  foundation::CapturingLogSink log;
  // With no service set, each facade call logs under its own source name and returns without
  // throwing.
  Share::setService(nullptr);
  EXPECT_NO_THROW(runUntilDone(Share::shareText("a")));
  EXPECT_NO_THROW(runUntilDone(Share::shareUrl("b")));
  EXPECT_NO_THROW(runUntilDone(Share::shareImageBytes({1})));
  EXPECT_NO_THROW(runUntilDone(Share::shareFile("c")));
  for (const char* op :
       {"Share.shareText", "Share.shareUrl", "Share.shareImageBytes", "Share.shareFile"})
    EXPECT_EQ(log.matching("Share service not initialized", std::string(op)).size(), 1u) << op;

  test_support::TempDir dir;
  auto sheet = std::make_shared<platform::FakeShareSheet>();
  // Once a service is set, the facade forwards calls and lets the service's errors propagate.
  Share::setService(std::make_shared<SharePlusService>(
      sheet, std::make_shared<platform::FakePaths>(dir.path(), dir.path())));
  runUntilDone(Share::shareText("through the facade"));
  EXPECT_EQ(sheet->texts, (std::vector<std::string>{"through the facade"}));
  sheet->failure = "boom";
  EXPECT_THROW(runUntilDone(Share::shareUrl("x")), std::runtime_error);
  // The facade's service is global, so it is reset for later tests.
  Share::setService(nullptr);
}
