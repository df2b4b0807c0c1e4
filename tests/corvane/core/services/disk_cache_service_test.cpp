#include "corvane/core/services/cache_service/disk_cache_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "corvane/core/platform/source_app/source_app_model.h"
#include "corvane/core/services/cache_service/json_serializer.h"
#include "corvane/core/services/cache_service/string_bytes_serializer.h"
#include "corvane/core/services/cache_service/uint8_list_to_list_int_serializer.h"
#include "foundation/async/event_loop.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_paths.h"
#include "tests/support/file_modes.h"
#include "tests/support/no_room.h"
#include "tests/support/temp_dir.h"

namespace corvane {
namespace {

using foundation::Bytes;
using foundation::runUntilDone;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// FNV-1a (64-bit) of "com.example.app", worked out separately.
constexpr const char* kKey = "com.example.app";
constexpr const char* kKeyFile = "7681636160344663403.cache";

class DiskCache : public ::testing::Test {
 protected:
  using IconCache = DiskCacheService<Bytes, Bytes>;
  using SourceAppCache = DiskCacheService<SourceAppModel, std::string>;

  static QCoro::Task<SourceAppModel> withCachedIcon(std::shared_ptr<IconCache> icons,
                                                    SourceAppModel model) {
    auto lookup = icons->get(model.bundleId);
    std::optional<Bytes> icon = co_await std::move(lookup);
    co_return model.copyWith(icon);
  }

  std::string iconFolder() const { return dir.file("support/app_icons"); }
  std::string sourceFolder() const { return dir.file("support/source_apps"); }

  test_support::TempDir dir;
  std::shared_ptr<platform::FakePaths> paths =
      std::make_shared<platform::FakePaths>(dir.file("support"), dir.file("tmp"));
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  std::shared_ptr<Uint8ListToListIntSerializer> raw =
      std::make_shared<Uint8ListToListIntSerializer>();
  std::shared_ptr<IconCache> icons =
      std::make_shared<IconCache>(raw, raw, "app_icons", paths, clock);
  std::shared_ptr<SourceAppCache> sourceApps = std::make_shared<SourceAppCache>(
      std::make_shared<JsonSerializer<SourceAppModel>>(
          &SourceAppModel::fromJson, [](const SourceAppModel& m) { return m.toJson(); },
          [icons = icons](SourceAppModel m) { return withCachedIcon(icons, std::move(m)); }),
      std::make_shared<StringBytesSerializer>(), "source_apps", paths, clock);
};

TEST_F(DiskCache, AbsentKeyGivesNothingAndCreatesTheFolder) {
  EXPECT_EQ(runUntilDone(icons->get(kKey)), std::nullopt);
  EXPECT_TRUE(fs::is_directory(iconFolder()));
}

TEST_F(DiskCache, EntryFilesHoldTheRawBytesAndTheExpiryInMilliseconds) {
  const Bytes png = {0x89, 'P', 'N', 'G', 0, 0xFF};
  runUntilDone(icons->put(png, kKey, 604800s));
  const std::string data = iconFolder() + "/" + kKeyFile;
  EXPECT_EQ(fileText(data), std::string(png.begin(), png.end()));
  const std::int64_t expected = clock->now().millisecondsSinceEpoch() + 604800000;
  EXPECT_EQ(fileText(data + ".meta"), std::to_string(expected));  // no sign, no line end
  EXPECT_EQ(runUntilDone(icons->get(kKey)), png);
}

TEST_F(DiskCache, AnEntryIsReplacedWholeNeverRewrittenInPlace) {
  runUntilDone(icons->put(Bytes{1, 2, 3}, kKey, 60s));
  const std::string data = iconFolder() + "/" + kKeyFile;
  // A second name for the old file shows whether it was truncated and rewritten.
  fs::create_hard_link(data, dir.file("old-data"));
  fs::create_hard_link(data + ".meta", dir.file("old-meta"));
  const std::string oldMeta = fileText(dir.file("old-meta"));
  runUntilDone(icons->put(Bytes{9}, kKey, 120s));
  EXPECT_EQ(fileText(dir.file("old-data")), std::string("\x01\x02\x03", 3));
  EXPECT_EQ(fileText(dir.file("old-meta")), oldMeta);
  EXPECT_EQ(runUntilDone(icons->get(kKey)), Bytes{9});
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(iconFolder())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{kKeyFile, std::string(kKeyFile) + ".meta"}))
      << "no temporary file left";
}

TEST_F(DiskCache, AnEntryIsLiveUpToAndIncludingItsExpiry) {
  runUntilDone(icons->put(Bytes{1}, kKey, 0s));
  clock->advance(999us);  // same millisecond
  EXPECT_EQ(runUntilDone(icons->get(kKey)), Bytes{1});
  clock->advance(1ms);
  EXPECT_EQ(runUntilDone(icons->get(kKey)), std::nullopt);
  EXPECT_FALSE(fs::exists(iconFolder() + "/" + kKeyFile));
  EXPECT_FALSE(fs::exists(iconFolder() + "/" + kKeyFile + ".meta"));
}

TEST_F(DiskCache, MetaFilesDecideExpiry) {
  runUntilDone(icons->put(Bytes{7}, kKey, 1s));
  const std::string data = iconFolder() + "/" + kKeyFile;
  {
    SCOPED_TRACE("no expiry file: never expires");
    fs::remove(data + ".meta");
    clock->advance(std::chrono::hours(24 * 365));
    EXPECT_EQ(runUntilDone(icons->get(kKey)), Bytes{7});
  }
  {
    SCOPED_TRACE("an expiry that is not an integer: nothing, files kept");
    for (const char* bad : {"soon", "12ab", "", " 1"}) {
      std::ofstream(data + ".meta", std::ios::trunc) << bad;
      EXPECT_EQ(runUntilDone(icons->get(kKey)), std::nullopt) << bad;
      EXPECT_TRUE(fs::exists(data));
      EXPECT_TRUE(fs::exists(data + ".meta"));
    }
  }
  runUntilDone(icons->remove(kKey));
  EXPECT_FALSE(fs::exists(data));
  EXPECT_FALSE(fs::exists(data + ".meta"));
  runUntilDone(icons->remove(kKey));  // nothing left to remove: no error
}

TEST_F(DiskCache, SourceAppsAreStoredAsPlainJsonAndReadBackWithTheCachedIcon) {
  runUntilDone(icons->put(Bytes{4, 2}, kKey, 604800s));
  runUntilDone(sourceApps->put(SourceAppModel{kKey, "Example", Bytes{9}}, kKey, 2592000s));
  EXPECT_EQ(fileText(sourceFolder() + "/" + kKeyFile),
            R"({"bundle_id":"com.example.app","name":"Example"})");

  const auto model = runUntilDone(sourceApps->get(kKey));
  ASSERT_TRUE(model.has_value());
  EXPECT_EQ(model->name, "Example");
  EXPECT_EQ(model->icon, (Bytes{4, 2}));

  runUntilDone(icons->remove(kKey));
  EXPECT_EQ(runUntilDone(sourceApps->get(kKey))->icon, std::nullopt);
}

TEST_F(DiskCache, UndecodableDataGivesNothingAndWriteErrorsReachTheCaller) {
  runUntilDone(sourceApps->put(SourceAppModel{kKey, "Example", {}}, kKey, 60s));
  const std::string data = sourceFolder() + "/" + kKeyFile;
  for (const char* bad : {"[1,2]", "{\"name\":\"x\"}", "not json", "\xFF"}) {
    std::ofstream(data, std::ios::trunc) << bad;
    EXPECT_EQ(runUntilDone(sourceApps->get(kKey)), std::nullopt) << bad;
  }
  fs::remove_all(iconFolder());
  std::ofstream(iconFolder()) << "a file where the folder should be";
  EXPECT_THROW(runUntilDone(icons->put(Bytes{1}, kKey, 1s)), foundation::Exception);
  EXPECT_EQ(runUntilDone(icons->get(kKey)), std::nullopt);
}

TEST_F(DiskCache, FoldersAndFilesAreTheUsersOnlyWhateverTheUmask) {
  test_support::UmaskScope umask(022);
  runUntilDone(icons->put(Bytes{1}, kKey, 60s));
  EXPECT_EQ(test_support::modeOf(dir.file("support")), 0700u);
  EXPECT_EQ(test_support::modeOf(iconFolder()), 0700u);
  EXPECT_EQ(test_support::modeOf(iconFolder() + "/" + kKeyFile), 0600u);
  EXPECT_EQ(test_support::modeOf(iconFolder() + "/" + kKeyFile + ".meta"), 0600u);
}

// A write that finds no room fails to the caller in one line's worth (no
// stack trace) and leaves the entry as it was; writes work again with room.
void expectWritesFailCleanly(std::shared_ptr<DiskCacheService<Bytes, Bytes>> cache,
                             const std::string& folder, const std::function<void()>& takeRoom,
                             const std::function<void()>& makeRoom, const std::string& reason) {
  runUntilDone(cache->put(Bytes{1, 2, 3}, kKey, 60s));
  takeRoom();
  try {
    runUntilDone(cache->put(Bytes(64 * 1024, 7), kKey, 60s));
    ADD_FAILURE() << "the write went through";
  } catch (const foundation::Exception& e) {
    EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    EXPECT_TRUE(e.stackTrace().empty());
  }
  EXPECT_EQ(runUntilDone(cache->get(kKey)), (Bytes{1, 2, 3}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2) << "no temporary file left";
  makeRoom();
  runUntilDone(cache->put(Bytes{9}, kKey, 60s));
  EXPECT_EQ(runUntilDone(cache->get(kKey)), Bytes{9});
}

TEST_F(DiskCache, OnAFullDiskAWriteFailsAndTheEntryStaysAsItWas) {
  test_support::FullDisk disk;
  if (!disk.available()) GTEST_SKIP() << disk.whyUnavailable();
  auto onDisk = std::make_shared<platform::FakePaths>(disk.file("support"), dir.file("tmp"));
  expectWritesFailCleanly(
      std::make_shared<IconCache>(raw, raw, "app_icons", onDisk, clock),
      disk.file("support/app_icons"), [&] { disk.fill(); }, [&] { disk.makeRoom(); },
      "No space left on device");
}

TEST_F(DiskCache, PastTheFileSizeLimitAWriteFailsAndTheEntryStaysAsItWas) {
  std::optional<test_support::FileSizeLimit> limit;
  expectWritesFailCleanly(
      icons, iconFolder(), [&] { limit.emplace(4096); }, [&] { limit.reset(); }, "File too large");
}

}  // namespace
}  // namespace corvane
