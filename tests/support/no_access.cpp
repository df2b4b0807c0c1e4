/*
 * NoAccess makes one file unreadable to the test process, and restore undoes it. Without root it
 * only clears the file's mode. As root it records the owner, group and mode of each path it
 * touches, gives the folder to kNobody and kNoGroup, leaves the file root-owned with mode 0600,
 * then switches the effective ids; restore switches back and replays the records in reverse.
 */
#include "tests/support/no_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace test_support {

namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
}  // namespace

NoAccess::NoAccess(const std::string& folder, const std::string& file) {
  namespace fs = std::filesystem;
  // lstat records a link itself rather than its target; a path that cannot be stat'ed is not
  // recorded.
  auto remember = [this](const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0)
      changed_.push_back({path, st.st_uid, st.st_gid, st.st_mode & 07777});
  };
  active_ = true;
  folder_ = folder;
  if (::geteuid() != 0) {
    remember(file);
    ::chmod(file.c_str(), 0);
    return;
  }
  // Every folder above it must let nobody pass.
  for (fs::path up = fs::path(folder).parent_path(); !up.empty() && up != up.root_path();
       up = up.parent_path()) {
    remember(up.string());
    ::chmod(up.c_str(), changed_.back().mode | 0111);
  }
  remember(folder);
  ::lchown(folder.c_str(), kNobody, kNoGroup);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (path == file) continue;
    remember(path);
    ::lchown(path.c_str(), kNobody, kNoGroup);
  }
  remember(file);
  ::chown(file.c_str(), 0, 0);
  ::chmod(file.c_str(), 0600);
  // The group changes first, because once seteuid gives up root, setegid would be refused.
  switched_ = ::setegid(kNoGroup) == 0 && ::seteuid(kNobody) == 0;
}

void NoAccess::restore() {
  if (!active_) return;
  active_ = false;
  if (switched_) {
    ::seteuid(0);
    ::setegid(0);
  }
  // Files made meanwhile (as nobody) become root's again too.
  if (switched_) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, ec))
      ::lchown(entry.path().c_str(), 0, 0);
  }
  // Reverse order restores the file and folder before their ancestors get their original modes
  // back.
  for (auto it = changed_.rbegin(); it != changed_.rend(); ++it) {
    ::lchown(it->path.c_str(), it->owner, it->group);
    ::chmod(it->path.c_str(), it->mode);
  }
  changed_.clear();
}

}  // namespace test_support
