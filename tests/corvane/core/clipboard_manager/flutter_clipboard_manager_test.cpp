/*
 * Tests ClipboardData equality, its content hash, and FlutterClipboardManager. The manager reads
 * the clipboard through a fake access object whenever a fake watcher reports a change, asks a
 * source-app provider for metadata, and publishes new records on a stream. It remembers the hash
 * of the last content it saw or wrote and publishes only when a change brings a different hash;
 * initialize reads the launch content once to seed that hash. Provider delays, snapshot delays and
 * timeouts all run on one fake clock, so tests step time with advance and drain posted work with
 * flushEvents before checking.
 */
#include <gtest/gtest.h>

#include "corvane/core/clipboard_manager/clipboard_data_hash_ext.h"
#include "corvane/core/clipboard_manager/impl/flutter_clipboard_manager.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clipboard.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_source_app_provider.h"
#include "tests/support/wait.h"

using namespace corvane;
using namespace std::chrono_literals;
using foundation::Json;
using foundation::runUntilDone;

namespace {

class FlutterClipboardManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The provider shares the fake clock, so its delay elapses only when a test advances time; its
    // app carries icon bytes that show up in the metadata.
    clock = std::make_shared<foundation::FakeClock>();
    access = std::make_shared<test_fakes::FakeClipboardAccess>();
    watcher = std::make_shared<test_fakes::FakeClipboardWatcher>();
    provider = std::make_shared<test_fakes::FakeSourceAppProvider>();
    provider->clock = clock;
    provider->app = SourceApp{"org.example.Editor", "Editor", foundation::Bytes{1, 2, 3}};
    // The manager gets its own stream controller as its channel; the stream test instead builds a
    // second manager on a channel it keeps.
    manager = std::make_shared<FlutterClipboardManager>(
        provider, access, watcher, std::make_shared<foundation::StreamController<ClipboardData>>(),
        clock);
  }
  void TearDown() override {
    // Skipped after the dispose test resets the manager, so dispose runs only once.
    if (manager) runUntilDone(manager->dispose());
  }

  // Starts the manager and follows its stream.
  void start() {
    // Settling after initialize lets an undelayed seed read finish before the subscription starts,
    // so repeats of the launch content are not published.
    manager->initialize();
    settle();
    subscription = manager->watchClipboard().listen(
        [this](const ClipboardData& d) { published.push_back(d); });
  }
  void settle() {
    // Flushes, fires any zero-delay timers on the fake clock, then flushes again for what those
    // timers posted.
    foundation::flushEvents();
    clock->advance(0ms);
    foundation::flushEvents();
  }
  void copyText(const std::string& text) {
    // Clearing first keeps files, image or html left from an earlier step from taking priority
    // over the new text.
    access->clear();
    access->text = text;
    watcher->change();
    settle();
  }

  std::shared_ptr<foundation::FakeClock> clock;
  std::shared_ptr<test_fakes::FakeClipboardAccess> access;
  std::shared_ptr<test_fakes::FakeClipboardWatcher> watcher;
  std::shared_ptr<test_fakes::FakeSourceAppProvider> provider;
  std::shared_ptr<FlutterClipboardManager> manager;
  std::vector<ClipboardData> published;
  foundation::Subscription subscription;
};

// The text of the error a task ends with; empty when it succeeds.
std::string errorOf(QCoro::Task<void> task) {
  try {
    runUntilDone(std::move(task));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::vector<std::string> contents(const std::vector<ClipboardData>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.content.value_or("<none>"));
  return out;
}

}  // namespace

TEST(ClipboardData, MetadataMapsCompareByContentWhateverTheirKeyOrder) {
  ClipboardData a;
  a.content = "hello";
  a.timestamp = foundation::DateTime::utc(2025, 3, 1, 12);
  // The same keys and values in another order, nested objects included; equality compares metadata
  // as values.
  a.metadata = foundation::Json::parse(
      R"({"source_app": {"bundle_id": "org.example.Editor", "name": "Editor"}, "n": [1, {"x": 1, "y": 2}]})");
  ClipboardData b = a;
  b.metadata = foundation::Json::parse(
      R"({"n": [1, {"y": 2, "x": 1}], "source_app": {"name": "Editor", "bundle_id": "org.example.Editor"}})");
  EXPECT_EQ(a, b);

  ClipboardData other = b;
  (*other.metadata)["source_app"]["name"] = "Terminal";
  EXPECT_NE(a, other);
  other = b;
  other.metadata = foundation::Json::object();
  EXPECT_NE(a, other);
  other.metadata.reset();
  EXPECT_NE(a, other) << "absent is not an empty map";
  other = b;
  other.timestamp = a.timestamp.add(std::chrono::seconds(1));
  EXPECT_NE(a, other) << "the other fields still count";
}

TEST(ClipboardDataHashExt, CoversTypeContentHtmlThenImageAndFileOnlyWhenPresent) {
  ClipboardData text;
  text.type = ClipboardContentType::text;
  text.content = "abc";
  EXPECT_EQ(computedContentHash(text),
            "55cc594b1664fed291d657359a513cad0aca286d014ecebd7a2b5f66f7f044f9");
  ClipboardData spaced = text;
  spaced.content = "  abc\n";
  spaced.metadata = Json{{"source_app", {{"bundle_id", "x"}, {"name", "y"}}}};
  spaced.timestamp = foundation::DateTime::utc(2020, 1, 1);
  EXPECT_EQ(computedContentHash(spaced), computedContentHash(text))
      << "white space, metadata and time do not count";
  ClipboardData url = text;
  url.type = ClipboardContentType::url;
  EXPECT_NE(computedContentHash(url), computedContentHash(text));

  // Golden vectors worked out from the joining rule.
  ClipboardData image;
  image.type = ClipboardContentType::image;
  image.imageBytes = foundation::Bytes{1, 2, 3};
  ClipboardData file;
  file.type = ClipboardContentType::file;
  file.content = "/tmp/a";
  file.filePath = "/tmp/a";
  ClipboardData textWithHash = text;
  textWithHash.contentHash = "stored";
  // contentHashOf returns a stored hash unchanged and computes one only when none is stored.
  EXPECT_EQ(contentHashOf(textWithHash), "stored");
  EXPECT_EQ(contentHashOf(text), computedContentHash(text));
  // "image|<null>|<null>|AQID|"
  EXPECT_EQ(computedContentHash(image),
            "ba7db31a0c3676feb2785b1af81ba1d58fdd578c5866b58717b6eee9009d9029");
  // "file|/tmp/a|<null>|/tmp/a|"
  EXPECT_EQ(computedContentHash(file),
            "6e8cfed919efdb96127eaccc8c0c1decc539fe475306048d1660e938d31584b9");
}

// Each copy is compared only with the content just before it. The first copy of "at launch"
// matches the seed and the second "A" matches the first, so both are skipped, while the later A
// after B, and "at launch" after A, are new again.
TEST_F(FlutterClipboardManagerTest, RepeatsOfTheLastContentAreNotPublished) {
  access->text = "at launch";
  start();
  EXPECT_TRUE(watcher->started);
  copyText("at launch");
  copyText("A");
  copyText("A");
  copyText("B");
  copyText("A");
  copyText("at launch");
  EXPECT_EQ(contents(published), (std::vector<std::string>{"A", "B", "A", "at launch"}));
  const ClipboardData& first = published.front();
  EXPECT_EQ(first.type, ClipboardContentType::text);
  EXPECT_TRUE(first.timestamp.isUtc());
  // Timestamps come from the fake clock in UTC, and the source app's icon bytes {1,2,3} appear in
  // the metadata as their base64 text.
  EXPECT_EQ(first.timestamp, clock->now());
  EXPECT_EQ(first.contentHash, computedContentHash(first));
  EXPECT_EQ(first.metadata,
            (Json{{"source_app",
                   {{"bundle_id", "org.example.Editor"}, {"name", "Editor"}, {"icon", "AQID"}}}}));
}

// Megabytes are hashed on a pool thread; the result is the same hash and
// repeats are still recognised.
TEST_F(FlutterClipboardManagerTest, ALargeCaptureIsHashedOffTheUiThread) {
  // Content larger than kLargeCapture is hashed on a pool thread, so the test polls with waitUntil
  // rather than relying on settle().
  start();
  std::string large(FlutterClipboardManager::kLargeCapture + 10, 'x');
  // White space inside the text must survive into the published content and give the same hash as
  // computing it directly.
  large.replace(100, 5, " \t\n y");
  access->clear();
  access->text = large;
  watcher->change();
  ASSERT_TRUE(test_support::waitUntil([&] { return !published.empty(); }));
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].contentHash, computedContentHash(published[0]));
  EXPECT_EQ(published[0].content, large);

  // Reporting a change while the content is unchanged must not publish again; only "small"
  // follows.
  watcher->change();  // the same content again
  copyText("small");
  ASSERT_TRUE(test_support::waitUntil([&] { return published.size() >= 2; }));
  EXPECT_EQ(contents(published), (std::vector<std::string>{large, "small"}));
}

TEST_F(FlutterClipboardManagerTest, ReadsFilesThenImageThenHtmlThenText) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::optional<foundation::Bytes> image;
    std::optional<std::string> html;
    std::optional<std::string> text;
    std::optional<ClipboardContentType> type;  // nothing: no record
    std::optional<std::string> content;
  };
  const foundation::Bytes png{9, 8, 7};
  // Priority runs files, then image, then html, then text. The first non-empty path wins; a list
  // holding only empty paths falls to the image with no content; empty image bytes and empty html
  // fall to text; and text shaped like a domain with a path becomes a url, while two words stay
  // text.
  const Case cases[] = {
      {"file beats text",
       {"", "/home/u/b.txt", "/c"},
       png,
       std::nullopt,
       "t",
       ClipboardContentType::file,
       "/home/u/b.txt"},
      {"only an empty path",
       {""},
       png,
       std::nullopt,
       "t",
       ClipboardContentType::image,
       std::nullopt},
      {"empty image bytes",
       {},
       foundation::Bytes{},
       std::nullopt,
       "t",
       ClipboardContentType::text,
       "t"},
      {"html", {}, std::nullopt, "<b>x</b>", "x", ClipboardContentType::html, "<b>x</b>"},
      {"empty html", {}, std::nullopt, "", "x", ClipboardContentType::text, "x"},
      {"white space is content",
       {},
       std::nullopt,
       std::nullopt,
       " \n",
       ClipboardContentType::text,
       " \n"},
      {"domain and path",
       {},
       std::nullopt,
       std::nullopt,
       "example.com/path",
       ClipboardContentType::url,
       "example.com/path"},
      {"two words",
       {},
       std::nullopt,
       std::nullopt,
       "hello world",
       ClipboardContentType::text,
       "hello world"},
      {"nothing", {}, std::nullopt, std::nullopt, "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    access->files = c.files;
    access->image = c.image;
    access->html = c.html;
    access->text = c.text;
    // The provider's call count shows that the source app is queried only when there is content to
    // record.
    const int callsBefore = provider->calls;
    auto data = runUntilDone(manager->getClipboardContent());
    ASSERT_EQ(data.has_value(), c.type.has_value()) << c.what;
    if (!data) {
      EXPECT_EQ(provider->calls, callsBefore) << "no source query without content";
      continue;
    }
    EXPECT_EQ(data->type, *c.type) << c.what;
    EXPECT_EQ(data->content, c.content) << c.what;
    if (data->type == ClipboardContentType::file) {
      EXPECT_EQ(data->filePath, c.content);
    }
    if (data->type == ClipboardContentType::html) {
      EXPECT_EQ(data->htmlContent, c.content);
    }
    if (data->type == ClipboardContentType::image) {
      EXPECT_EQ(data->imageBytes, png);
    }
  }
}

// What the capture rule leaves out, or keeps damaged, is kept as the rule says and said in
// one line each, which never holds the content.
TEST_F(FlutterClipboardManagerTest, WhatCaptureLeavesOutOrKeepsDamagedIsSaidInOneLine) {
  // With ten thousand paths, the record keeps the first one, and the single log line gives the
  // count but no path text.
  foundation::CapturingLogSink log;
  std::vector<std::string> many;
  for (int i = 0; i < 10000; ++i) many.push_back("/home/u/secret-" + std::to_string(i));
  access->files = many;
  auto files = runUntilDone(manager->getClipboardContent());
  ASSERT_TRUE(files);
  EXPECT_EQ(files->filePath, "/home/u/secret-0");
  const auto kept = log.matching("The copied file list holds 10000 entries");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].message.find("secret"), std::string::npos);

  access->clear();
  access->files = {"/home/u/one"};
  runUntilDone(manager->getClipboardContent());
  EXPECT_EQ(log.matching("file list").size(), 1u) << "one file leaves nothing out";

  // A PNG cut off after its header chunk, and bytes that are no PNG at all.
  const foundation::Bytes cut{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,
                              0,    0,   13,  'I', 'H',  'D',  'R',  0,    0};
  // Each damaged image is still recorded, unchanged, as an image, and each adds one log line
  // naming its reason.
  const std::pair<foundation::Bytes, const char*> damaged[] = {
      {cut, "it ends inside a chunk"}, {foundation::Bytes{1, 2, 3}, "it has no PNG signature"}};
  std::size_t lines = 0;
  for (const auto& [image, why] : damaged) {
    access->clear();
    access->image = image;
    auto data = runUntilDone(manager->getClipboardContent());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->type, ClipboardContentType::image);
    EXPECT_EQ(data->imageBytes, image) << "kept as it was offered";
    ASSERT_EQ(log.matching("is not a complete PNG").size(), ++lines);
    EXPECT_NE(log.matching("is not a complete PNG").back().message.find(why), std::string::npos);
  }
}

TEST_F(FlutterClipboardManagerTest, ASlowOrFailingSourceQueryStillCaptures) {
  start();
  // A ten-second source query against a 2.5-second limit: at 2499 ms nothing is published, and at
  // 2500 ms the record goes out with empty metadata and one log line naming the timeout and the
  // method.
  provider->delay = 10s;
  foundation::CapturingLogSink log;
  access->text = "slow";
  watcher->change();
  settle();
  EXPECT_TRUE(published.empty());
  clock->advance(2499ms);
  EXPECT_TRUE(published.empty()) << "still waiting for the source";
  clock->advance(1ms);
  foundation::flushEvents();
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].metadata, Json::object());
  auto lines = log.matching("Error getting source app: TimeoutException after 0:00:02.500000",
                            "FlutterClipboardManager.getClipboardContent");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].message.find(" at "), std::string::npos);
  clock->advance(10s);
  EXPECT_EQ(published.size(), 1u) << "the late answer changes nothing";

  provider->delay = 0ms;
  // A failing query and a query with no app both still publish, each with empty metadata.
  provider->error = "channel gone";
  copyText("failing");
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[1].metadata, Json::object());
  EXPECT_TRUE(log.contains("Error getting source app: channel gone"));

  provider->error.reset();
  provider->app.reset();
  copyText("no app");
  ASSERT_EQ(published.size(), 3u);
  EXPECT_EQ(published[2].metadata, Json::object());
}

TEST_F(FlutterClipboardManagerTest, AChangeDuringACheckIsCheckedOnceMoreAfterIt) {
  start();
  // With a one-second source query, the first check is still waiting when three more changes
  // arrive. These start no reads; they mark a single trailing check, which reads only the newest
  // content.
  provider->delay = 1s;
  access->text = "first";
  watcher->change();
  settle();
  const int readsAfterFirst = access->reads;
  // Three more copies while the first check waits on the source query: the
  // last one is what the trailing check must see; the middle ones are gone.
  copyText("second");
  copyText("third");
  copyText("newest");
  EXPECT_EQ(access->reads, readsAfterFirst) << "one check at a time";
  // Advancing one second at a time lets each check's one-second source query finish in turn.
  clock->advance(1s);
  clock->advance(1s);
  clock->advance(1s);
  foundation::flushEvents();
  EXPECT_EQ(contents(published), (std::vector<std::string>{"first", "newest"}));
  EXPECT_EQ(access->reads, readsAfterFirst + 1) << "a trailing check, not a queue";
}

TEST_F(FlutterClipboardManagerTest, LateSeedingDoesNotReplaceANewerHash) {
  // Seeding is held up by a two-second source query while the user's copy is checked at once and
  // recorded as the last hash; when seeding ends, it must not put its older launch hash back.
  provider->delay = 2s;
  access->text = "at launch";
  manager->initialize();
  settle();
  // Seeding waits on the source query; meanwhile the user copies something.
  provider->delay = 0ms;
  // No listener yet, so this capture only sets the last hash.
  copyText("fresh");
  const auto freshHash = manager->lastHash();
  ASSERT_TRUE(freshHash);
  clock->advance(2s);  // seeding ends now, with what it read at launch
  foundation::flushEvents();
  EXPECT_EQ(manager->lastHash(), freshHash);
  subscription =
      manager->watchClipboard().listen([this](const ClipboardData& d) { published.push_back(d); });
  copyText("fresh");
  EXPECT_TRUE(published.empty()) << "the newest content is still the last one seen";
}

TEST_F(FlutterClipboardManagerTest, ACopyMadeWhileTheLaunchReadWaitsIsCaptured) {
  // The read of what was there at launch is answered late, after the user has copied: what it
  // brings is that copy, which must not be taken for the launch content.
  access->offersSnapshot = true;
  access->clock = clock;
  // start subscribes while the seed read is still pending, so the copy can be published once its
  // own check finishes.
  access->snapshotDelay = 1s;
  access->text = "at launch";
  start();
  access->clear();
  access->text = "copied after launch";
  watcher->change();
  settle();
  clock->advance(1s);  // both reads answer now, with the new content
  foundation::flushEvents();
  clock->advance(1s);
  foundation::flushEvents();
  EXPECT_EQ(contents(published), (std::vector<std::string>{"copied after launch"}));
}

TEST_F(FlutterClipboardManagerTest, WritesByTypeAndTheirOwnChangeIsNotCaptured) {
  start();
  struct Case {
    ClipboardData data;
    std::vector<std::string> writes;
  };
  auto record = [](ClipboardContentType type) {
    ClipboardData d;
    d.type = type;
    return d;
  };
  ClipboardData file = record(ClipboardContentType::file);
  file.filePath = "/tmp/f";
  file.content = "/tmp/f";
  ClipboardData emptyFile = record(ClipboardContentType::file);
  emptyFile.filePath = "";
  ClipboardData html = record(ClipboardContentType::html);
  html.htmlContent = "<i>x</i>";
  ClipboardData image = record(ClipboardContentType::image);
  image.imageBytes = foundation::Bytes{1, 2};
  ClipboardData text = record(ClipboardContentType::text);
  text.content = "t";
  ClipboardData url = record(ClipboardContentType::url);
  url.content = "https://x.org";
  ClipboardData unknown = record(ClipboardContentType::unknown);
  unknown.content = "u";
  // Each type writes in its own way: a file writes its path as files, html, url and text write
  // text, and an image of two bytes shows as "image:2". An empty path or an unknown type writes
  // nothing. Every write, including one that writes nothing, sets the last hash to the record's
  // computed hash.
  const Case cases[] = {{file, {"files:/tmp/f"}},
                        {emptyFile, {}},
                        {html, {"text:<i>x</i>"}},
                        {image, {"image:2"}},
                        {text, {"text:t"}},
                        {url, {"text:https://x.org"}},
                        {unknown, {}}};
  for (const Case& c : cases) {
    access->writes.clear();
    runUntilDone(manager->setClipboardContent(c.data));
    EXPECT_EQ(access->writes, c.writes) << toString(c.data.type);
    EXPECT_EQ(manager->lastHash(), computedContentHash(c.data));
  }
  // Writing text and then reporting the change it causes must not publish, since the clipboard now
  // holds what the last hash already names.
  runUntilDone(manager->setClipboardContent(text));
  watcher->change();
  settle();
  EXPECT_TRUE(published.empty()) << "the change our own write causes is not a capture";

  // A failing write passes its error to the caller and leaves the last hash at the previous
  // write's value.
  access->writeError = "clipboard owned elsewhere";
  ClipboardData other = text;
  other.content = "other";
  EXPECT_EQ(errorOf(manager->setClipboardContent(other)), "clipboard owned elsewhere");
  EXPECT_EQ(manager->lastHash(), computedContentHash(text)) << "a failed write records nothing";
}

TEST_F(FlutterClipboardManagerTest, AWriteDuringACheckStillOwnsTheLastHash) {
  start();
  // The user's copy waits in a check on a one-second query while our own write lands and reports a
  // change. Only the user's copy is published, so the check that finishes after the write does not
  // take the write's change for a capture.
  provider->delay = 1s;
  access->text = "copied by the user";
  watcher->change();
  settle();
  ClipboardData own;
  own.type = ClipboardContentType::text;
  own.content = "written back";
  access->writeError.reset();
  runUntilDone(manager->setClipboardContent(own));
  watcher->change();  // the report our write causes, during the check
  clock->advance(1s);
  clock->advance(1s);
  foundation::flushEvents();
  EXPECT_EQ(contents(published), std::vector<std::string>{"copied by the user"});
}

TEST_F(FlutterClipboardManagerTest, ReadErrorsAreLoggedAndTheNextChangeWorks) {
  start();
  foundation::CapturingLogSink log;
  // The read error is logged with its message in the error field and nothing is published; the
  // next copy shows that checking does not stay blocked.
  access->readError = "selection owner vanished";
  copyText("lost");
  EXPECT_TRUE(published.empty());
  auto lines = log.matching("Error checking clipboard change", "FlutterClipboardManager");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].error, "selection owner vanished");
  access->readError.reset();
  copyText("works");
  EXPECT_EQ(contents(published), std::vector<std::string>{"works"});
}

TEST_F(FlutterClipboardManagerTest, EachViewSkipsARepeatedHashAndSwallowsErrors) {
  // A second manager on a channel the test feeds directly, so that the stream's own filtering is
  // tested apart from clipboard checks.
  auto channel = std::make_shared<foundation::StreamController<ClipboardData>>();
  auto own = std::make_shared<FlutterClipboardManager>(provider, access, watcher, channel, clock);
  std::vector<std::string> seen;
  auto sub = own->watchClipboard().listen(
      [&](const ClipboardData& d) { seen.push_back(*d.content); },
      [](std::exception_ptr) { ADD_FAILURE() << "errors are not passed on"; });
  foundation::CapturingLogSink log;
  ClipboardData a;
  a.content = "a";
  a.contentHash = "h1";
  ClipboardData b = a;
  b.content = "b";  // same hash: dropped
  ClipboardData c = a;
  c.content = "c";
  c.contentHash = "h2";
  channel->add(a);
  channel->add(b);
  // An error on the channel is logged once and not passed to the listener, whose error handler
  // would fail the test; c still arrives after it.
  channel->addError(std::make_exception_ptr(std::runtime_error("boom")));
  channel->add(c);
  foundation::flushEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(log.matching("Error in watchClipboard stream", "FlutterClipboardManager.watchClipboard")
                .size(),
            1u);
}

TEST_F(FlutterClipboardManagerTest, DisposeStopsWatchingAndEndsTheStream) {
  start();
  bool done = false;
  auto sub =
      manager->watchClipboard().listen([](const ClipboardData&) {}, {}, [&]() { done = true; });
  // Dispose stops the watcher, removes its listeners and closes the stream, which runs the done
  // callback.
  runUntilDone(manager->dispose());
  foundation::flushEvents();
  EXPECT_FALSE(watcher->started);
  EXPECT_TRUE(watcher->listeners.empty());
  EXPECT_TRUE(done);
  // Dropping the manager keeps TearDown from disposing it a second time.
  manager.reset();
}

TEST_F(FlutterClipboardManagerTest, AnAccessWithSnapshotsIsReadOncePerCheckByTheSameRule) {
  // With snapshots offered, each check reads one snapshot and applies the same priority as reads
  // by kind: an empty path is skipped for a real one, a list of only empty paths falls through to
  // the text, and html fills both content and htmlContent.
  access->offersSnapshot = true;
  start();
  access->files = {"", "/tmp/real.txt"};
  access->text = "also text";
  watcher->change();
  settle();
  access->clear();
  access->image = foundation::Bytes{7, 8};
  access->text = "caption";
  watcher->change();
  settle();
  access->clear();
  access->files = {""};
  access->text = "example.com/path";
  watcher->change();
  settle();
  access->clear();
  access->html = "<p>Hi</p>";
  watcher->change();
  settle();
  access->clear();
  // An empty clipboard is read but publishes nothing, so five checks give four records.
  watcher->change();
  settle();

  ASSERT_EQ(published.size(), 4u);
  EXPECT_EQ(published[0].type, ClipboardContentType::file);
  EXPECT_EQ(published[0].filePath, "/tmp/real.txt");
  EXPECT_EQ(published[1].type, ClipboardContentType::image);
  EXPECT_EQ(published[2].type, ClipboardContentType::url) << "an empty path falls through";
  EXPECT_EQ(published[3].type, ClipboardContentType::html);
  EXPECT_EQ(published[3].htmlContent, "<p>Hi</p>");
  EXPECT_EQ(published[3].content, "<p>Hi</p>");
  EXPECT_EQ(access->snapshotReads, 6) << "seeding and five checks, one read each";
  EXPECT_EQ(access->reads, 0) << "no read by kind";
}
