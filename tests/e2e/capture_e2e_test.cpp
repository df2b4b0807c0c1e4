#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <QBuffer>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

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
  // The first copy from the application already carries its icon.
  EXPECT_TRUE(records[0].metadata->at("source_app").contains("icon"));
  EXPECT_TRUE(records[2].metadata->at("source_app").contains("icon"));
}

TEST_F(CaptureE2e, AUriListIsAFileRecordAndAPngAnImageRecord) {
  ASSERT_TRUE(copy("file:///tmp/a%20report.txt\r\n", "text/uri-list"));
  ASSERT_TRUE(waitForRecords(1));
  EXPECT_EQ(records[0].type, ClipboardContentType::file);
  EXPECT_EQ(records[0].filePath, "/tmp/a report.txt");
  // As a GTK file manager offers one file: ended by a NUL, which is no part of the path.
  ASSERT_TRUE(copy(QByteArray("file:///tmp/one.txt\0", 20), "text/uri-list"));
  ASSERT_TRUE(waitForRecords(2));
  EXPECT_EQ(records[1].type, ClipboardContentType::file);
  EXPECT_EQ(records[1].filePath, "/tmp/one.txt");
  records.clear();

  QImage image(5, 4, QImage::Format_ARGB32);
  image.fill(QColor(0, 120, 255));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  ASSERT_TRUE(copy(png, "image/png"));
  ASSERT_TRUE(waitForRecords(1));
  EXPECT_EQ(records[0].type, ClipboardContentType::image);
  EXPECT_FALSE(records[0].content);
  ASSERT_TRUE(records[0].imageBytes);
  EXPECT_EQ(*records[0].imageBytes, Bytes(png.begin(), png.end())) << "PNG kept byte for byte";
}

TEST_F(CaptureE2e, ACopyOfferedOnlyAsHtmlIsAnHtmlRecord) {
  ASSERT_TRUE(copy("<p>Hi</p>\n", "text/html"));
  ASSERT_TRUE(waitForRecords(1));
  EXPECT_EQ(records[0].type, ClipboardContentType::html);
  EXPECT_EQ(records[0].htmlContent, "<p>Hi</p>\n");
  EXPECT_EQ(records[0].content, "<p>Hi</p>\n");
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

// A file item put back on the clipboard pastes into GTK file managers too, which take only
// their own form, and is not captured again.
TEST_F(CaptureE2e, AFilePutBackOffersTheFileManagersFormsAndIsNotCapturedAgain) {
  ASSERT_TRUE(copy("file:///tmp/a%20report.txt\r\n", "text/uri-list"));
  ASSERT_TRUE(waitForRecords(1));
  ASSERT_EQ(records[0].type, ClipboardContentType::file);

  foundation::runUntilDone(manager->setClipboardContent(records[0]));
  const auto targets = e2e::xclipGet("TARGETS");
  ASSERT_TRUE(targets);
  const QList<QByteArray> offered = targets->split('\n');
  for (const char* name :
       {"x-special/gnome-copied-files", "text/uri-list", "text/x-moz-url", "text/plain"})
    EXPECT_TRUE(offered.contains(name)) << name << " in " << targets->toStdString();
  EXPECT_EQ(e2e::xclipGet("x-special/gnome-copied-files"),
            QByteArray("copy\nfile:///tmp/a%20report.txt"));
  EXPECT_EQ(e2e::xclipGet("text/uri-list"), QByteArray("file:///tmp/a%20report.txt\r\n"));

  const auto back = foundation::runUntilDone(manager->getClipboardContent());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->type, ClipboardContentType::file);
  EXPECT_EQ(back->filePath, "/tmp/a report.txt");
  EXPECT_EQ(back->contentHash, records[0].contentHash);
  ASSERT_TRUE(copy("after the file went back"));
  ASSERT_TRUE(waitForRecords(2));
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].content, "after the file went back") << "no second file record before it";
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

namespace {

// A CLIPBOARD owner of the test's own, on a thread and X connection of its
// own, offering one target. A transfer by INCR goes in chunks of 1 MiB; one
// that the reader gives up is sent on to its end: a chunk each time its
// property is deleted, and one more unasked whenever a later transfer starts.
class TestOwner {
 public:
  struct Offer {
    QByteArray bytes;
    const char* target = "UTF8_STRING";
    std::optional<uint32_t> incr;  // by INCR, telling this lower bound of the size
    // Every target is answered with the bytes as the offered target, as xclip does.
    bool anyTarget = false;
  };

  TestOwner() {
    c_ = xcb_connect(nullptr, nullptr);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    incr_ = atom("INCR");
    const std::size_t maxRequest = std::size_t(xcb_get_maximum_request_length(c_)) * 4;
    chunk_ = std::min<std::size_t>(1 << 20, maxRequest - 64);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this]() { run(); });
  }
  ~TestOwner() {
    stop_ = true;
    wake();
    thread_.join();
    close(wake_);
    xcb_disconnect(c_);
  }

  // Takes the selection anew with a window of its own.
  void offer(Offer o) {
    {
      std::lock_guard lock(mutex_);
      take(std::move(o));
    }
    wake();
  }
  // Once the next TARGETS has been answered, the selection is taken anew
  // with this offer: the reader's next request goes to it.
  void offerAfterTargets(Offer o) {
    std::lock_guard lock(mutex_);
    next_ = std::move(o);
  }

  // Every transfer started has been sent to its end.
  bool allEnded() {
    std::lock_guard lock(mutex_);
    return std::all_of(transfers_.begin(), transfers_.end(),
                       [](const Transfer& t) { return t.ended; });
  }

 private:
  struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property, type;
    QByteArray bytes;
    int sent = 0;
    bool ended = false;
  };

  void wake() {
    const uint64_t one = 1;
    [[maybe_unused]] auto n = write(wake_, &one, sizeof one);
  }

  xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply->atom;
    free(reply);
    return a;
  }

  void take(Offer o) {
    offer_ = std::move(o);
    target_ = atom(offer_.target);
    const xcb_window_t window = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c_, window, clipboard_, XCB_CURRENT_TIME);
    xcb_flush(c_);
  }

  void sendChunk(Transfer& t) {
    if (t.ended) return;
    const int n = int(std::min<std::size_t>(chunk_, std::size_t(t.bytes.size() - t.sent)));
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, uint32_t(n),
                        t.bytes.constData() + t.sent);
    t.sent += n;
    t.ended = n == 0;
  }

  void notify(const xcb_selection_request_event_t& r, xcb_atom_t property) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r.time;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.property = property;
    xcb_send_event(c_, 0, r.requestor, 0, reinterpret_cast<const char*>(&n));
  }

  void answer(const xcb_selection_request_event_t& r) {
    if (r.target == targets_) {
      const xcb_atom_t offered[] = {targets_, target_};
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, XCB_ATOM_ATOM, 32, 2,
                          offered);
      // Taken over before the answer arrives, as a copy made at that moment.
      if (next_) take(*std::exchange(next_, std::nullopt));
      notify(r, r.property);
      return;
    }
    if (r.target != target_ && !offer_.anyTarget) {
      notify(r, XCB_ATOM_NONE);
      return;
    }
    if (!offer_.incr) {
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, target_, 8,
                          uint32_t(offer_.bytes.size()), offer_.bytes.constData());
      notify(r, r.property);
      return;
    }
    for (Transfer& t : transfers_) sendChunk(t);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, r.requestor, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, incr_, 32, 1,
                        &*offer_.incr);
    transfers_.push_back({r.requestor, r.property, target_, offer_.bytes});
    notify(r, r.property);
  }

  void run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      // A flush, or a reply waited for in offer(), may read events into the
      // queue, where poll() does not see them: it waits only once none is left.
      xcb_flush(c_);
      if (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        handle(*e);
        free(e);
        continue;
      }
      if (xcb_connection_has_error(c_)) return;
      lock.unlock();
      pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {wake_, POLLIN, 0}};
      poll(fds, 2, -1);
      uint64_t count = 0;
      [[maybe_unused]] auto n = read(wake_, &count, sizeof count);
      lock.lock();
    }
  }

  void handle(const xcb_generic_event_t& e) {
    const auto type = e.response_type & 0x7f;
    if (type == XCB_SELECTION_REQUEST) {
      answer(reinterpret_cast<const xcb_selection_request_event_t&>(e));
    } else if (type == XCB_PROPERTY_NOTIFY) {
      const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
      if (p.state == XCB_PROPERTY_DELETE)
        for (Transfer& t : transfers_)
          if (t.requestor == p.window && t.property == p.atom) sendChunk(t);
    }
  }

  xcb_connection_t* c_;
  xcb_window_t root_;
  xcb_atom_t clipboard_, targets_, incr_, target_ = 0;
  std::size_t chunk_;
  int wake_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  Offer offer_;
  std::optional<Offer> next_;
  std::vector<Transfer> transfers_;
  std::thread thread_;
};

}  // namespace

// A transfer past the bound is given up; whatever its owner sends after that
// never reaches the next transfer, and the owner is not left waiting.
TEST_F(CaptureE2e, AGivenUpTransferNeverFeedsTheNextOne) {
  foundation::CapturingLogSink log;
  // Well past the bound, so that much of it is still to come when it is given up.
  const QByteArray tooLarge(int(platform::X11ClipboardReader::kMaxTransfer + (32 << 20)), 'A');
  TestOwner owner;
  // The size told at once, and understated (so the bound is found while reading).
  const uint32_t declared[] = {uint32_t(tooLarge.size()), 0};
  for (std::size_t i = 0; i < std::size(declared); ++i) {
    owner.offer({tooLarge, "UTF8_STRING", declared[i]});
    ASSERT_TRUE(e2e::waitUntil([&]() { return log.matching("exceeds 64 MB").size() == i + 1; }));
    // A few chunks of its own, so that a chunk of the other lands inside it.
    QByteArray next(3 << 20, 'x');
    for (int at = 0; at < next.size(); ++at) next[at] = char('a' + (at / 4093 + int(i)) % 26);
    owner.offer({next, "UTF8_STRING", uint32_t(next.size())});
    ASSERT_TRUE(waitForRecords(i + 1));
    ASSERT_TRUE(records[i].content);
    EXPECT_EQ(records[i].content->size(), std::size_t(next.size()));
    EXPECT_TRUE(*records[i].content == next.toStdString()) << "stored exactly";
  }
  EXPECT_TRUE(e2e::waitUntil([&]() { return owner.allEnded(); }))
      << "the given-up transfers were taken to their end";
  EXPECT_EQ(records.size(), 2u);
}

// A copy made between the reader's questions answers the one meant for the
// owner before: a text offered as anything must not become an image.
TEST_F(CaptureE2e, AnOwnerTakingOverDuringAReadIsReadAfresh) {
  TestOwner owner;
  owner.offerAfterTargets({"taken over", "UTF8_STRING", std::nullopt, true});
  owner.offer({pngMadeElsewhere(), "image/png", std::nullopt, false});
  ASSERT_TRUE(e2e::waitUntil([&]() {
    return !records.empty() && records.back().content == "taken over";
  })) << "captured: "
      << ::testing::PrintToString(contents());
  EXPECT_EQ(records.size(), 1u) << "nothing from the read the new owner answered";
  EXPECT_EQ(records[0].type, ClipboardContentType::text);
}
