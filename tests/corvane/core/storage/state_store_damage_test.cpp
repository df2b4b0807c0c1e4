#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "corvane/core/storage/crc32.h"
#include "corvane/core/storage/state_store.h"
#include "tests/corvane/core/storage/state_store_test_support.h"
#include "tests/support/temp_dir.h"

namespace corvane {
namespace {

using foundation::Json;
using foundation::runUntilDone;
using namespace corvane::test;
namespace fs = std::filesystem;

// Every value a key ever had in the undamaged file.
using History = std::map<std::string, std::vector<Json>>;

Bytes sampleFile(History& history) {
  Bytes file;
  auto put = [&](const std::string& key, const Json& value) {
    BoxFile::appendFrame(file, BoxKey::text(key), &value);
    history[key].push_back(value);
  };
  put("ClipboardCubit", Json::parse(R"({"items":[{"id":"1","text":"héllo","n":3}],"s":null})"));
  put("SettingsCubit", Json{{"dark", true}, {"ratio", 0.5}, {"tags", {"a", "b"}}});
  put("ClipboardCubit", Json{{"items", Json::array()}, {"s", "x"}});
  BoxFile::appendFrame(file, BoxKey::text("SettingsCubit"), static_cast<const Json*>(nullptr));
  put("SidebarCubit", Json{{"expanded", false}});
  const BoxValue typed = BoxValue::list(
      {BoxValue::bytes({1, 2, 3}), BoxValue::textList({"q"}, true), BoxValue::realList({1.5})});
  BoxFile::appendFrame(file, BoxKey::integer(3), &typed);
  put("AuthCubit", Json{{"user", {{"id", "u"}, {"meta", {{"deep", {{"er", {1, 2}}}}}}}}});
  return file;
}

// Re-seals the checksum of every whole frame so damage inside reaches the decoder.
void reseal(Bytes& file) {
  std::size_t offset = 0;
  while (offset + 8 <= file.size()) {
    const std::uint32_t n = std::uint32_t(file[offset]) | (std::uint32_t(file[offset + 1]) << 8) |
                            (std::uint32_t(file[offset + 2]) << 16) |
                            (std::uint32_t(file[offset + 3]) << 24);
    if (n < 8 || n > file.size() - offset) return;
    const std::uint32_t crc = crc32(file.data() + offset, n - 4);
    for (int i = 0; i < 4; ++i) file[offset + n - 4 + i] = std::uint8_t(crc >> (8 * i));
    offset += n;
  }
}

// Open either succeeds with values the keys really had, or fails cleanly
// (an error, the lock file gone); never a crash or a read out of bounds.
TEST(StateStoreDamage, RandomlyDamagedFilesOpenOrFailCleanly) {
  History history;
  const Bytes original = sampleFile(history);
  test_support::TempDir dir;
  int opened = 0;
  int failed = 0;
  for (unsigned seed = 0; seed < 400; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Bytes file = original;
    const int mode = seed % 3;
    if (mode == 0) {
      file.resize(std::uniform_int_distribution<std::size_t>(0, file.size())(rng));
    } else {
      const int flips = std::uniform_int_distribution<int>(1, 4)(rng);
      for (int i = 0; i < flips; ++i) {
        const auto at = std::uniform_int_distribution<std::size_t>(0, file.size() - 1)(rng);
        file[at] ^= std::uint8_t(1u << std::uniform_int_distribution<int>(0, 7)(rng));
      }
      if (mode == 2) reseal(file);
    }
    fs::remove_all(dir.path() + "/box");
    fs::create_directories(dir.path() + "/box");
    writeBytes(boxPath(dir.path() + "/box"), file);
    try {
      auto store = openStore(dir.path() + "/box");
      ++opened;
      for (const BoxKey& key : store->keys()) {
        if (key.isInteger()) continue;
        auto it = history.find(key.textValue());
        if (it == history.end()) continue;  // a key renamed by a resealed flip
        std::optional<Json> value;
        try {
          value = store->read(key);
        } catch (const foundation::StateError&) {
          continue;  // a value whose plain form was damaged away
        }
        if (mode != 2) {
          EXPECT_NE(std::find(it->second.begin(), it->second.end(), *value), it->second.end());
        }
      }
      closeStore(store);
    } catch (const foundation::Exception&) {
      ++failed;
    }
    EXPECT_FALSE(fs::exists(lockPath(dir.path() + "/box")));
  }
  // Both outcomes occur, or the test damages nothing.
  EXPECT_GT(opened, 0);
  EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace corvane
