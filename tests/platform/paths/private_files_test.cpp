/*
 * Checks makePrivateFolder and privateFolderIn on a real temporary folder: a missing folder is
 * made with mode 0700, an existing one is accepted or tightened, and one others can write, a
 * symlink or a plain file is refused with PrivateFileError.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "platform/paths/private_files.h"
#include "tests/support/temp_dir.h"

using platform::makePrivateFolder;

namespace {

unsigned modeOf(const std::string& path) {
  struct stat st {};
  // lstat reports a symlink's own mode instead of following it; 0 marks a path that could not be
  // examined.
  return lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

}  // namespace

TEST(PrivateFolder, OnlyARealFolderOfOursThatOthersCannotWriteIsTaken) {
  struct Case {
    const char* what;
    std::optional<unsigned> existingMode;  // a folder made beforehand with this mode
    bool tighten;
    bool accepted;
    unsigned modeAfter;
  };
  // With tighten false an existing 0755 folder stays 0755, but a group- or world-writable one is
  // refused and left unchanged; a missing folder is made 0700 either way.
  const Case cases[] = {
      {"missing, made", std::nullopt, true, true, 0700},
      {"missing, made without tightening", std::nullopt, false, true, 0700},
      {"open to all, tightened", 0777, true, true, 0700},
      {"readable by others, tightened", 0755, true, true, 0700},
      {"readable by others, left as it is", 0755, false, true, 0755},
      {"writable by the group, refused", 0775, false, false, 0775},
      {"writable by all, refused", 0777, false, false, 0777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    const std::string folder = dir.file("tarvolt");
    if (c.existingMode) {
      // mkdir and then chmod set the exact mode whatever the process umask is.
      ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
      ASSERT_EQ(chmod(folder.c_str(), *c.existingMode), 0);
    }
    if (c.accepted)
      EXPECT_NO_THROW(makePrivateFolder(folder, c.tighten));
    else
      EXPECT_THROW(makePrivateFolder(folder, c.tighten), platform::PrivateFileError);
    EXPECT_EQ(modeOf(folder), c.modeAfter);
  }
}

TEST(PrivateFolder, ALinkOrAFileInItsPlaceIsRefused) {
  for (const bool tighten : {true, false}) {
    test_support::TempDir dir;
    const std::string planted = dir.file("link");
    // The link points at a real folder, so the call throws only if it refuses the link itself
    // rather than judging its target.
    ASSERT_EQ(symlink(dir.path().c_str(), planted.c_str()), 0);
    EXPECT_THROW(makePrivateFolder(planted, tighten), platform::PrivateFileError);
    const std::string file = dir.file("file");
    std::ofstream(file) << "x";
    EXPECT_THROW(makePrivateFolder(file, tighten), platform::PrivateFileError);
  }
}

TEST(PrivateFolder, TheTemporaryFolderOfOursIsNamedAfterTheUser) {
  test_support::TempDir dir;
  const std::string folder = platform::privateFolderIn(dir.path());
  EXPECT_EQ(folder, dir.file("tarvolt-" + std::to_string(getuid())));
  EXPECT_EQ(modeOf(folder), 0700u);
}
