/*
 * Checks FilePreferences, which keeps string entries as a flat JSON object in one file, with each
 * key stored under a tarvolt. prefix, the file at mode 0600 and its folder at 0700. A file that
 * does not parse as a JSON object is renamed aside on open, to .damaged, .damaged.2 and so on,
 * while a file that cannot be read at that moment makes open throw and stays in place. setString
 * and remove are coroutines that yield false when the save fails, and a failed save leaves both
 * the file and the entries in memory as they were.
 */
#include "platform/prefs/file_preferences.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "foundation/async/event_loop.h"
#include "foundation/json/json.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/support/no_room.h"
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

// The result of stat is ignored; on failure st stays zeroed and the mode reads 0.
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

  // Keys keep their slash and gain the prefix, the second setString of a key replaces its value,
  // and an empty value is stored rather than dropped.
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
  // The JSON is cut off, so open moves the file to .damaged and starts with no entries.
  std::ofstream(path) << "{\"tarvolt.n\": 1";
  auto prefs = FilePreferences::open(path);
  EXPECT_EQ(prefs->getString("n"), std::nullopt);
  EXPECT_TRUE(fs::exists(path + ".damaged"));

  std::ofstream(path, std::ios::trunc) << R"({"tarvolt.n": 1, "foreign": "x"})";
  auto typed = FilePreferences::open(path);
  // In a well-formed file an entry holding a number throws when read as a string, while an entry
  // without the prefix survives the next save.
  EXPECT_THROW(typed->getString("n"), PreferencesError);
  EXPECT_TRUE(runUntilDone(typed->setString("s", "t")));
  EXPECT_EQ(fileJson(path)["foreign"], "x");  // entries of others are kept
}

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FilePreferences, EveryDamagedFileGetsItsOwnCopy) {
  test_support::TempDir dir;
  const std::string path = dir.file("preferences.json");
  // Each damaged file takes the next free name, so the first is never overwritten, and a JSON
  // array also counts as damage; nothing is saved afterwards, so the path itself no longer exists.
  for (const char* damaged : {"first", "second", "[\"third\"]"}) {
    std::ofstream(path, std::ios::trunc) << damaged;
    EXPECT_EQ(FilePreferences::open(path)->getString("x"), std::nullopt);
  }
  EXPECT_EQ(contentOf(path + ".damaged"), "first");
  EXPECT_EQ(contentOf(path + ".damaged.2"), "second");
  EXPECT_EQ(contentOf(path + ".damaged.3"), "[\"third\"]");
  EXPECT_FALSE(fs::exists(path));
}

// A file that cannot be read for now is no damage: open fails and the file
// stays where it is, so no later save replaces the entries with nothing.
TEST(FilePreferences, AFileThatCannotBeReadNowIsLeftAlone) {
  test_support::TempDir dir;
  const std::string path = dir.file("preferences.json");
  const std::string entries = R"({"tarvolt.k": "v"})";
  auto untouched = [&] {
    EXPECT_EQ(contentOf(path), entries);
    EXPECT_FALSE(fs::exists(path + ".damaged"));
  };
  std::ofstream(path) << entries;
  {
    SCOPED_TRACE("too many open files (EMFILE)");
    // Once with files to spare: the first error of a kind sets up what the
    // stack trace and the sanitizers need, which takes files of its own.
    fs::create_directory(dir.file("warm-up"));
    EXPECT_THROW(FilePreferences::open(dir.file("warm-up")), PreferencesError);
    rlimit old{};
    ::getrlimit(RLIMIT_NOFILE, &old);
    rlimit none = old;
    // A soft limit of 0 open files makes open fail with EMFILE; the old limit is restored before
    // any EXPECT so gtest can still write its output.
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    bool threw = false;
    try {
      FilePreferences::open(path);
    } catch (const PreferencesError&) {
      threw = true;
    }
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_TRUE(threw);
    untouched();
  }
  if (::geteuid() != 0) {
    SCOPED_TRACE("no permission (EACCES)");
    // Skipped as root, who can read the file whatever its permission bits.
    fs::permissions(path, fs::perms::none);
    EXPECT_THROW(FilePreferences::open(path), PreferencesError);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    untouched();
  }
  {
    SCOPED_TRACE("a read error (EISDIR)");
    const std::string folder = dir.file("folder.json");
    fs::create_directory(folder);
    // A folder at the path opens but cannot be read as a file; it is neither moved nor copied
    // aside.
    EXPECT_THROW(FilePreferences::open(folder), PreferencesError);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(folder + ".damaged"));
  }
  {
    SCOPED_TRACE("a move aside that fails is an error, not ignored");
    const std::string longName = dir.file(std::string(250, 'p'));  // no room for ".damaged"
    std::ofstream(longName) << "damaged";
    // The content is damaged, but renaming it aside fails, so open throws instead of starting
    // empty and the file keeps its bytes.
    EXPECT_THROW(FilePreferences::open(longName), PreferencesError);
    EXPECT_EQ(contentOf(longName), "damaged");
  }
}

TEST(FilePreferences, AFailedWriteReportsFalseAndChangesNothing) {
  test_support::TempDir dir;
  std::ofstream(dir.file("blocker")) << "a file, not a folder";
  // The parent is a file, so no save can make the folder; open still succeeds and the failed write
  // leaves the key unset.
  auto prefs = FilePreferences::open(dir.file("blocker/preferences.json"));
  EXPECT_FALSE(runUntilDone(prefs->setString("k", "v")));
  EXPECT_EQ(prefs->getString("k"), std::nullopt);
}

// No room for the new file: the save is cancelled, the file keeps every byte,
// the entries in memory stay as they were, and a later save works again.
void expectSavesFailCleanly(const std::string& path, const std::function<void()>& makeRoom) {
  // writeEntries ran before this, so the file holds installation_id id and session s.
  auto prefs = FilePreferences::open(path);
  const std::string before = contentOf(path);
  foundation::CapturingLogSink log;
  EXPECT_FALSE(runUntilDone(prefs->setString("installation_id", std::string(8000, 'n'))));
  EXPECT_FALSE(runUntilDone(prefs->remove("session")));
  EXPECT_EQ(contentOf(path), before) << "the old file, byte for byte";
  EXPECT_EQ(prefs->getString("session"), "s");
  EXPECT_EQ(prefs->getString("installation_id"), "id");
  // Exactly one entry left in the folder shows that no temporary file survived a failed save.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), {}), 1)
      << "no half-written file is left beside it";
  const auto lines = log.matching("Cannot save the preferences");
  // The remove fails too, so each of the two failed saves logs one line.
  EXPECT_EQ(lines.size(), 2u) << "one line per failed save";

  makeRoom();
  EXPECT_TRUE(runUntilDone(prefs->setString("installation_id", "id2")));
  EXPECT_EQ(FilePreferences::open(path)->getString("installation_id"), "id2");
}

void writeEntries(const std::string& path) {
  auto prefs = FilePreferences::open(path);
  ASSERT_TRUE(runUntilDone(prefs->setString("installation_id", "id")));
  ASSERT_TRUE(runUntilDone(prefs->setString("session", "s")));
}

TEST(FilePreferences, OnAFullDiskTheFileStaysAsItWas) {
  test_support::FullDisk disk;
  if (!disk.available()) GTEST_SKIP() << disk.whyUnavailable();
  const std::string path = disk.file("Tarvolt/preferences.json");
  writeEntries(path);
  disk.fill();
  expectSavesFailCleanly(path, [&] { disk.makeRoom(); });
}

TEST(FilePreferences, PastTheFileSizeLimitTheFileStaysAsItWas) {
  test_support::TempDir dir;
  const std::string path = dir.file("Tarvolt/preferences.json");
  writeEntries(path);
  std::optional<test_support::FileSizeLimit> limit;
  // makeRoom resets the optional, lifting the limit so the later save can succeed.
  limit.emplace(16);  // below even the smallest file of these entries
  expectSavesFailCleanly(path, [&] { limit.reset(); });
}

}  // namespace
}  // namespace platform
