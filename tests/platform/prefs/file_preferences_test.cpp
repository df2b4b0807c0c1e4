#include "platform/prefs/file_preferences.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>

#include "foundation/async/event_loop.h"
#include "foundation/json/json.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

using foundation::Json;
using foundation::runUntilDone;
namespace fs = std::filesystem;

Json fileJson(const std::string& path) {
  std::ifstream in(path);
  return Json::parse(in);
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(FilePreferences, KeepsAFlatPrivateJsonMapAcrossReopening) {
  test_support::TempDir dir;
  const std::string path = dir.file("Tarvolt/preferences.json");
  auto prefs = FilePreferences::open(path);
  EXPECT_EQ(prefs->getString("a/b+c=="), std::nullopt);
  EXPECT_TRUE(runUntilDone(prefs->setString("a/b+c==", "v1")));  // a Base64 key, "/" kept
  EXPECT_TRUE(runUntilDone(prefs->setString("other", "")));
  EXPECT_TRUE(runUntilDone(prefs->setString("a/b+c==", "v2")));

  EXPECT_EQ(fileJson(path), (Json{{"tarvolt.a/b+c==", "v2"}, {"tarvolt.other", ""}}));
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(dir.file("Tarvolt")), 0700u);

  auto reopened = FilePreferences::open(path);
  EXPECT_EQ(reopened->getString("a/b+c=="), "v2");
  EXPECT_EQ(reopened->getString("other"), "");
  EXPECT_TRUE(runUntilDone(reopened->remove("a/b+c==")));
  EXPECT_EQ(FilePreferences::open(path)->getString("a/b+c=="), std::nullopt);
}

TEST(FilePreferences, DamagedFileIsMovedAsideAndNonTextEntriesAreErrors) {
  test_support::TempDir dir;
  const std::string path = dir.file("preferences.json");
  std::ofstream(path) << "{\"tarvolt.n\": 1";
  auto prefs = FilePreferences::open(path);
  EXPECT_EQ(prefs->getString("n"), std::nullopt);
  EXPECT_TRUE(fs::exists(path + ".damaged"));

  std::ofstream(path, std::ios::trunc) << R"({"tarvolt.n": 1, "foreign": "x"})";
  auto typed = FilePreferences::open(path);
  EXPECT_THROW(typed->getString("n"), PreferencesError);
  EXPECT_TRUE(runUntilDone(typed->setString("s", "t")));
  EXPECT_EQ(fileJson(path)["foreign"], "x");  // entries of others are kept
}

TEST(FilePreferences, AFailedWriteReportsFalseAndChangesNothing) {
  test_support::TempDir dir;
  std::ofstream(dir.file("blocker")) << "a file, not a folder";
  auto prefs = FilePreferences::open(dir.file("blocker/preferences.json"));
  EXPECT_FALSE(runUntilDone(prefs->setString("k", "v")));
  EXPECT_EQ(prefs->getString("k"), std::nullopt);
}

}  // namespace
}  // namespace platform
