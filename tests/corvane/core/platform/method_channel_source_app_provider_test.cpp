/*
 * Tests MethodChannelSourceAppProvider, which asks the host for the frontmost application over the
 * "tarvolt/frontmost_app" channel with the method "get". It keeps names and icons in two caches
 * with separate lifetimes. The fixture links both ends of an in-process messenger: the host end
 * answers with reply, or with an error when failWith is set. Both in-memory caches share a
 * FakeClock, so expiry is driven by advance.
 */
#include <gtest/gtest.h>

#include "corvane/core/platform/source_app/method_channel_source_app_provider.h"
#include "corvane/core/services/source_app_icon_service/source_app_icon_service.h"
#include "engine/messenger/in_process_messenger.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/in_memory_cache_service.h"

using namespace corvane;
using namespace std::chrono_literals;
using engine::EncodableMap;
using engine::EncodableValue;
using foundation::Bytes;
using foundation::runUntilDone;

namespace {

class SourceAppProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<foundation::FakeClock>();
    icons = std::make_shared<test_fakes::InMemoryCacheService<Bytes>>(clock);
    apps = std::make_shared<test_fakes::InMemoryCacheService<SourceAppModel>>(clock);
    // Reading a name entry brings the icon cached for the same id, as the disk cache does.
    apps->afterRead = [this](SourceAppModel m) {
      auto it = icons->entries.find(m.bundleId);
      if (it != icons->entries.end()) m.icon = it->second.value;
      return m;
    };
    engine::MethodChannel("tarvolt/frontmost_app", messenger.hostEnd())
        .setMethodCallHandler(
            [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
              // Any other method is not implemented, and a set failWith takes precedence over
              // reply.
              if (call.method != "get") return result->notImplemented();
              if (failWith) return result->error(*failWith, "host failed");
              result->success(reply);
            });
    provider = std::make_unique<MethodChannelSourceAppProvider>(apps, icons, messenger.libraryEnd(),
                                                                clock);
  }

  std::optional<SourceApp> get() { return runUntilDone(provider->getFrontmostApp()); }

  std::shared_ptr<foundation::FakeClock> clock;
  std::shared_ptr<test_fakes::InMemoryCacheService<Bytes>> icons;
  std::shared_ptr<test_fakes::InMemoryCacheService<SourceAppModel>> apps;
  engine::InProcessMessenger messenger;
  EncodableValue reply;
  std::optional<std::string> failWith;
  std::unique_ptr<MethodChannelSourceAppProvider> provider;
};

// The icon defaults to an empty value, which stands for a reply without an icon.
EncodableValue app(const char* id, const char* name, EncodableValue icon = {}) {
  return EncodableMap{{"bundle_id", id}, {"name", name}, {"icon", icon}};
}

}  // namespace

// An icon lives 604800 s (7 days) and a name 2592000 s (30 days) from when each is stored. Later
// replies inside those lifetimes change neither. After 3 days the icon is still live; after a
// further 4 days and 1 ms it has expired and is replaced. After 23 more days (30 days and 1 ms in
// all) the name is replaced too.
TEST_F(SourceAppProviderTest, KeepsTheFirstNameAndTheFirstIconUntilTheyExpire) {
  reply = app("org.example.Editor", "Editor", "AQID");
  auto first = get();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->bundleId, "org.example.Editor");
  EXPECT_EQ(first->name, "Editor");
  EXPECT_EQ(first->icon, (Bytes{1, 2, 3}));
  EXPECT_EQ(icons->entries.at("org.example.Editor").expiry, clock->now().add(604800s));
  EXPECT_EQ(apps->entries.at("org.example.Editor").expiry, clock->now().add(2592000s));
  // Names are stored without the icon, which lives only in the icon cache.
  EXPECT_FALSE(apps->entries.at("org.example.Editor").value.icon)
      << "names are stored without icon";

  reply = app("org.example.Editor", "Renamed Editor", "BAUG");
  auto second = get();
  EXPECT_EQ(second->name, "Editor");
  EXPECT_EQ(second->icon, (Bytes{1, 2, 3})) << "a live icon is left unchanged";

  clock->advance(3 * 24h);
  reply = app("org.example.Editor", "Editor");
  EXPECT_EQ(get()->icon, (Bytes{1, 2, 3})) << "a reply without icon still gets the cached one";

  clock->advance(4 * 24h + 1ms);
  reply = app("org.example.Editor", "Editor", "BAUG");
  EXPECT_EQ(get()->icon, (Bytes{4, 5, 6})) << "an expired icon is replaced";
  clock->advance(23 * 24h);
  reply = app("org.example.Editor", "Renamed Editor");
  EXPECT_EQ(get()->name, "Renamed Editor") << "an expired name is replaced";
}

// Copies in a row from one application read its cache entries once a minute; a reply bringing
// the first icon of an application is stored at once.
TEST_F(SourceAppProviderTest, CopiesInARowReadTheCachesOnceAMinute) {
  reply = app("org.example.Editor", "Editor");
  EXPECT_FALSE(get()->icon);
  // Snapshots the read count after the first call. Three calls 10 s apart add no reads and keep
  // answering with the held name.
  const int reads = icons->gets + apps->gets;
  for (int i = 0; i < 3; ++i) {
    clock->advance(10s);
    reply = app("org.example.Editor", "Renamed");
    EXPECT_EQ(get()->name, "Editor");
  }
  EXPECT_EQ(icons->gets + apps->gets, reads);

  // An icon arriving for an application with no cached icon is stored at once, even within the
  // minute.
  reply = app("org.example.Editor", "Editor", "AQID");
  EXPECT_EQ(get()->icon, (Bytes{1, 2, 3})) << "the first icon is not held back";
  EXPECT_EQ(icons->entries.count("org.example.Editor"), 1u);
  reply = app("org.example.Other", "Other");
  EXPECT_EQ(get()->name, "Other");

  const int before = icons->gets + apps->gets;
  // Once kRecentFor has passed, the caches are read again. The newly sent icon is ignored because
  // the cached one is still live.
  clock->advance(MethodChannelSourceAppProvider::kRecentFor + 1ms);
  reply = app("org.example.Editor", "Editor", "BAUG");
  EXPECT_EQ(get()->icon, (Bytes{1, 2, 3}));
  EXPECT_GT(icons->gets + apps->gets, before) << "read again after a minute";
}

// An empty bundle id gives nothing but still leaves a cache entry under "". A null reply also
// gives nothing.
TEST_F(SourceAppProviderTest, NothingInFrontGivesNothingButIsStillCached) {
  reply = app("", "");
  EXPECT_FALSE(get());
  EXPECT_EQ(apps->entries.count(""), 1u);
  reply = EncodableValue();
  EXPECT_FALSE(get());
}

// Each malformed reply or host error gives nothing and exactly one log line. The line's error text
// starts with the fixed prefix and names the failing part. A fresh sink per case keeps the counts
// from carrying over.
TEST_F(SourceAppProviderTest, FailuresGiveNothingAndOneLogLine) {
  struct Case {
    const char* what;
    EncodableValue reply;
    std::optional<std::string> failWith;
    const char* errorPart;
  };
  const Case cases[] = {
      {"host error", {}, "BOOM", "BOOM"},
      {"no bundle id", EncodableMap{{"name", "x"}}, std::nullopt, "bundle_id"},
      {"bundle id not a text", EncodableMap{{"bundle_id", 3}, {"name", "x"}}, std::nullopt,
       "bundle_id"},
      {"no name", EncodableMap{{"bundle_id", "new.app"}}, std::nullopt, "name"},
      {"icon not a text", app("a.b", "A", 7), std::nullopt, "icon"},
      {"icon not Base64", app("a.b", "A", "%%%"), std::nullopt, "Base64"},
      {"not a map", EncodableValue("org.example"), std::nullopt, "not a map"},
  };
  for (const Case& c : cases) {
    foundation::CapturingLogSink log;
    reply = c.reply;
    failWith = c.failWith;
    EXPECT_FALSE(get()) << c.what;
    auto lines = log.matching("MethodChannelSourceAppProvider", "getFrontmostApp");
    ASSERT_EQ(lines.size(), 1u) << c.what;
    ASSERT_TRUE(lines[0].error);
    EXPECT_EQ(lines[0].error->rfind("Error getting frontmost app: ", 0), 0u) << c.what;
    EXPECT_NE(lines[0].error->find(c.errorPart), std::string::npos) << *lines[0].error;
  }
}

// With a live icon cached, an undecodable icon in the reply is ignored. For an application without
// a cached icon, the "icon not Base64" case above fails instead.
TEST_F(SourceAppProviderTest, ABadIconIsIgnoredWhileALiveOneIsCached) {
  runUntilDone(icons->put(Bytes{9}, "a.b", 1h));
  reply = app("a.b", "A", "%%%");
  auto got = get();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->icon, Bytes{9});
}

// A failing write to the name cache makes the call give nothing and log one line.
TEST_F(SourceAppProviderTest, AFailingCacheWriteGivesNothing) {
  apps->putError = "disk full";
  reply = app("a.b", "A");
  foundation::CapturingLogSink log;
  EXPECT_FALSE(get());
  EXPECT_EQ(log.matching("MethodChannelSourceAppProvider", "getFrontmostApp").size(), 1u);
}

// The icon service reads the same icon cache the provider writes: nothing before a put, and the
// stored bytes after it.
TEST_F(SourceAppProviderTest, TheIconServiceReadsTheIconCache) {
  SourceAppIconService service(icons);
  EXPECT_FALSE(runUntilDone(service.getIcon("a.b")));
  runUntilDone(icons->put(Bytes{5}, "a.b", 1h));
  EXPECT_EQ(runUntilDone(service.getIcon("a.b")), Bytes{5});
}
