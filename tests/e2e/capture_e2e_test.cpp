#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QTimer>
#include <chrono>
#include <cstring>

#include <xcb/xcb.h>

#include "corvane/app/di/register_host.h"
#include "corvane/app/di/register_persistence.h"
#include "corvane/core/clipboard_manager/impl/flutter_clipboard_manager.h"
#include "engine/engine.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "platform/clipboard/x11_clipboard.h"
#include "tarvolt/frontmost_app_channel.h"
#include "tarvolt/os/x11_os_services.h"
#include "tests/e2e/e2e_support.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_paths.h"
#include "tests/support/temp_dir.h"

using namespace corvane;
using foundation::Bytes;

namespace {

// The real provider, optionally made slow, to hold a check open.
class SlowProvider : public SourceAppProvider {
 public:
  explicit SlowProvider(std::shared_ptr<SourceAppProvider> inner) : inner_(std::move(inner)) {}
  foundation::Duration delay{0};

  QCoro::Task<std::optional<SourceApp>> getFrontmostApp() override {
    if (delay.count() > 0) {
      auto wait = foundation::systemClock()->delay(delay);
      co_await std::move(wait);
    }
    auto query = inner_->getFrontmostApp();
    auto app = co_await std::move(query);
    co_return app;
  }

 private:
  std::shared_ptr<SourceAppProvider> inner_;
};

class CaptureE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::installTargetDesktopEntry();
    ASSERT_TRUE(target.start());
    os = std::make_shared<tarvolt::X11OsServices>();
    host = std::make_unique<tarvolt::FrontmostAppChannel>(
        os, engine::Engine::instance().hostMessenger());
    // The source query as the application wires it: the real disk caches, in
    // a folder of this test.
    auto paths = std::make_shared<platform::FakePaths>(folder.path(), folder.path());
    registerStringBytesSerializer(locator);
    registerUint8ListToListIntSerializer(locator);
    registerIconCache(locator, paths);
    registerSourceAppJsonSerializer(locator);
    registerSourceAppCache(locator, paths);
    registerSourceAppProvider(locator);
    provider = std::make_shared<SlowProvider>(locator.get<SourceAppProvider>());
    // The reading side as the application wires it on X11.
    auto reader = std::make_shared<platform::X11ClipboardReader>();
    manager = std::make_shared<FlutterClipboardManager>(
        provider, std::make_shared<platform::X11ClipboardAccess>(reader),
        std::make_shared<platform::X11ClipboardWatcher>(reader),
        std::make_shared<foundation::StreamController<ClipboardData>>());
    manager->initialize();
    subscription =
        manager->watchClipboard().listen([this](const ClipboardData& d) { records.push_back(d); });
  }
  void TearDown() override {
    if (!manager) return;
    foundation::runUntilDone(manager->dispose());
    // A check still running holds the manager: it goes once the last one has ended.
    std::weak_ptr<FlutterClipboardManager> gone = manager;
    manager.reset();
    EXPECT_TRUE(e2e::waitUntil([&]() { return gone.expired(); }));
  }

  bool copy(const QByteArray& bytes, const QString& type = "UTF8_STRING") {
    return e2e::xclipSet(bytes, type);
  }
  bool waitForRecords(std::size_t n) {
    return e2e::waitUntil([&]() { return records.size() >= n; });
  }
  std::vector<std::string> contents() const {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.content.value_or("<none>"));
    return out;
  }

  e2e::TargetApp target;
  test_support::TempDir folder;
  foundation::ServiceLocator locator;
  std::shared_ptr<tarvolt::X11OsServices> os;
  std::unique_ptr<tarvolt::FrontmostAppChannel> host;
  std::shared_ptr<SlowProvider> provider;
  std::shared_ptr<FlutterClipboardManager> manager;
  std::vector<ClipboardData> records;
  foundation::Subscription subscription;
};

}  // namespace

TEST_F(CaptureE2e, ACopiedTextIsOneRecordWithItsSourceApplication) {
  ASSERT_TRUE(copy("alpha"));
  ASSERT_TRUE(waitForRecords(1));
  const ClipboardData& d = records[0];
  EXPECT_EQ(d.type, ClipboardContentType::text);
  EXPECT_EQ(d.content, "alpha");
  auto app = d.sourceApp();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->bundleId, e2e::kTargetId);
  EXPECT_EQ(app->name, e2e::kTargetName);

  // The same text again gives nothing; the next different text shows that
  // the repeat was seen and dropped.
  ASSERT_TRUE(copy("alpha"));
  ASSERT_TRUE(copy("beta"));
  ASSERT_TRUE(waitForRecords(2));
  ASSERT_TRUE(copy("alpha"));
  ASSERT_TRUE(waitForRecords(3));
  EXPECT_EQ(contents(), (std::vector<std::string>{"alpha", "beta", "alpha"}));
  EXPECT_EQ(records[1].type, ClipboardContentType::text);
  // The icon, read in the background after the first capture, is on later ones.
  EXPECT_TRUE(records[2].metadata->at("source_app").contains("icon"));
}

TEST_F(CaptureE2e, AUriListIsAFileRecordAndAPngAnImageRecord) {
  ASSERT_TRUE(copy("file:///tmp/a%20report.txt\r\n", "text/uri-list"));
  ASSERT_TRUE(waitForRecords(1));
  EXPECT_EQ(records[0].type, ClipboardContentType::file);
  EXPECT_EQ(records[0].filePath, "/tmp/a report.txt");

  QImage image(5, 4, QImage::Format_ARGB32);
  image.fill(QColor(0, 120, 255));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  ASSERT_TRUE(copy(png, "image/png"));
  ASSERT_TRUE(waitForRecords(2));
  EXPECT_EQ(records[1].type, ClipboardContentType::image);
  EXPECT_FALSE(records[1].content);
  ASSERT_TRUE(records[1].imageBytes);
  EXPECT_EQ(*records[1].imageBytes, Bytes(png.begin(), png.end())) << "PNG kept byte for byte";
}

TEST_F(CaptureE2e, ABurstOfCopiesDuringASlowSourceQueryEndsWithTheLastCopy) {
  provider->delay = std::chrono::milliseconds(1500);
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(copy(QByteArray("burst ") + QByteArray::number(i)));
  ASSERT_TRUE(e2e::waitUntil([&]() {
    return !records.empty() && records.back().content == "burst 5";
  })) << "captured: "
      << ::testing::PrintToString(contents());
  EXPECT_LE(records.size(), 5u);
}

namespace {

// A client that takes the CLIPBOARD and never answers a request.
class SilentOwner {
 public:
  SilentOwner() {
    c_ = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    auto cookie = xcb_intern_atom(c_, 0, 9, "CLIPBOARD");
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c_, cookie, nullptr);
    xcb_set_selection_owner(c_, window_, reply->atom, XCB_CURRENT_TIME);
    free(reply);
    xcb_flush(c_);
  }
  ~SilentOwner() { xcb_disconnect(c_); }

 private:
  xcb_connection_t* c_;
  xcb_window_t window_;
};

QByteArray pngMadeElsewhere() {
  // Uncompressed, so unlike what Qt's own encoder would make of it.
  QImage image(6, 3, QImage::Format_ARGB32);
  image.fill(QColor(250, 120, 0));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG", 100);
  return png;
}

}  // namespace

TEST_F(CaptureE2e, AnOwnerThatNeverAnswersCostsOneChangeAndNeverTheUiThread) {
  foundation::CapturingLogSink log;
  // The UI thread's event loop, watched by a timer that must keep firing while
  // the silent owner is asked. Only that stretch is watched: the test's own
  // waits for xclip below hold the UI thread themselves.
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  const auto asked = Clock::now();
  auto last = asked;
  Clock::duration longestGap{};
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&]() {
    const auto now = Clock::now();
    longestGap = std::max(longestGap, now - last);
    last = now;
  });
  timer.start(20);

  SilentOwner owner;
  ASSERT_TRUE(e2e::waitUntil([&]() { return log.contains("did not answer"); }));
  timer.stop();
  const auto limit = platform::X11ClipboardReader::kRequestLimit;
  EXPECT_GE(Clock::now() - asked, limit) << "the whole request limit was watched";
  // A UI thread that waited on the owner would stop for the whole request
  // limit; load alone stalls it far less, so the limit itself is the bound.
  EXPECT_LT(std::chrono::duration_cast<milliseconds>(longestGap).count(), limit.count())
      << "the UI thread waited on the owner";

  ASSERT_TRUE(copy("after the silent owner"));
  ASSERT_TRUE(waitForRecords(1));
  EXPECT_EQ(contents(), std::vector<std::string>{"after the silent owner"});
  std::string lines;
  for (const auto& r : log.records()) lines += r.name + ": " + r.message + "\n";
  EXPECT_EQ(log.matching("did not answer").size(), 1u) << "logged once:\n" << lines;
}

TEST_F(CaptureE2e, AnImagePastedBackIsNotCapturedAgain) {
  const QByteArray png = pngMadeElsewhere();
  ASSERT_TRUE(copy(png, "image/png"));
  ASSERT_TRUE(waitForRecords(1));
  ASSERT_EQ(records[0].type, ClipboardContentType::image);
  ASSERT_EQ(*records[0].imageBytes, Bytes(png.begin(), png.end()));

  foundation::runUntilDone(manager->setClipboardContent(records[0]));
  // Our own write is read back through the X server like any other owner's,
  // and gives the item's own bytes.
  const auto back = foundation::runUntilDone(manager->getClipboardContent());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->type, ClipboardContentType::image);
  EXPECT_EQ(back->contentHash, records[0].contentHash);
  ASSERT_TRUE(copy("after the paste-back"));
  ASSERT_TRUE(waitForRecords(2));
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].content, "after the paste-back") << "no second image record before it";
}

TEST_F(CaptureE2e, ALargeTransferArrivesWhole) {
  // Far above one request: the owner sends it in INCR chunks.
  QByteArray big(6 << 20, 'x');
  for (int i = 0; i < big.size(); i += 1000) big[i] = char('a' + (i / 1000) % 26);
  ASSERT_TRUE(copy(big));
  ASSERT_TRUE(waitForRecords(1));
  ASSERT_TRUE(records[0].content);
  EXPECT_EQ(records[0].content->size(), std::size_t(big.size()));
  EXPECT_TRUE(*records[0].content == big.toStdString());
}
