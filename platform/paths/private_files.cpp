/*
 * Makes and guards files and folders only the current user may read, using POSIX calls. Folders
 * are made 0700, a whole path at a time by makePrivateFolders or a single one with ownership and
 * mode checks by makePrivateFolder. makeUserOnly strips group and other bits, also across a tree.
 * Files are written either by exclusive creation at 0600 or by writing a temporary file and
 * renaming it over the old one. Failures throw PrivateFileError with the system error text.
 */
#include "platform/paths/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {

namespace fs = std::filesystem;

namespace {
// Reads errno when called, so it must run before any call that could change it; createPrivateFile
// saves it before close.
std::string reason() { return std::strerror(errno); }

// A no-space error is thrown without a trace, any other with one.
[[noreturn]] void failWrite(const std::string& path, int err) {
  throw PrivateFileError("Cannot write " + path + ": " + std::strerror(err),
                         foundation::isNoSpaceError(err) ? PrivateFileError::Trace::none
                                                         : PrivateFileError::Trace::record);
}
}  // namespace

bool makeUserOnly(const std::string& path) {
  struct stat st {};
  // lstat examines a link itself rather than its target; a missing path counts as done, any other
  // failure as refused.
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  // Links, sockets and devices are left alone and reported as fine.
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return true;
  if ((st.st_mode & 077) == 0) return true;
  // Keeps the owner bits and the setuid, setgid and sticky bits: 0755 becomes 0700, 02775 becomes
  // 02700.
  return chmod(path.c_str(), st.st_mode & 07700) == 0;
}

void makePrivateFolders(const std::string& folder) {
  fs::path made;
  // "/a/b/" yields "/", "a", "b" and an empty part; the root and the empty part are skipped.
  for (const fs::path& part : fs::path(folder)) {
    made /= part;
    if (part == made.root_path() || part.empty()) continue;
    const std::string name = made.string();
    // Parents that exist already are left as they are; only folders made here get the chmod.
    if (mkdir(name.c_str(), 0700) == 0) {
      // Exactly 0700, whatever the umask took away.
      if (chmod(name.c_str(), 0700) != 0)
        throw PrivateFileError("Cannot make " + name + ": " + reason());
    } else if (errno != EEXIST) {
      throw PrivateFileError("Cannot make " + name + ": " + reason());
    }
  }
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw PrivateFileError("Cannot make " + folder + ": not a folder");
  // Only a folder this user owns is tightened.
  if (st.st_uid == getuid() && !makeUserOnly(folder))
    throw PrivateFileError("Cannot make " + folder + " private: " + reason());
}

std::vector<std::string> tightenPrivateTree(const std::string& folder) {
  std::vector<std::string> refused;
  if (!makeUserOnly(folder)) refused.push_back(folder);
  std::error_code ec;
  // A walk error ends the loop quietly; entries never reached are neither tightened nor reported.
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (!makeUserOnly(it->path().string())) refused.push_back(it->path().string());
  return refused;
}

void replaceFile(const std::string& path, std::string_view bytes) {
  // mkostemp fills the XXXXXX and creates the file exclusively beside the target, so the rename
  // stays within one folder.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) failWrite(path, errno);
  int err = 0;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (err == 0 && left > 0) {
    const ssize_t n = write(fd, data, left);
    // A write of zero bytes becomes EIO so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    data += n;
    left -= std::size_t(n);
  }
  // Flushed before the rename so the name never points to content not yet on disk.
  if (err == 0 && fsync(fd) != 0) err = errno;
  // The first error is the one reported.
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temporary.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    // Only the temporary file is removed; the old file is untouched.
    unlink(temporary.c_str());
    failWrite(path, err);
  }
  // The new name on disk too; a folder that cannot be flushed changes nothing.
  const int dir = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

void makePrivateFolder(const std::string& folder, bool tighten) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw PrivateFileError("Cannot make " + folder + ": " + reason());
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0)
    throw PrivateFileError("Cannot read " + folder + ": " + reason());
  if (!S_ISDIR(st.st_mode)) throw PrivateFileError(folder + " is not a folder");
  if (st.st_uid != getuid()) throw PrivateFileError(folder + " belongs to another user");
  // Without tighten only group or other write bits refuse: 0755 passes, 0775 fails. With tighten
  // anything but exactly 0700 is changed, refused only if chmod fails.
  const bool open = tighten ? (st.st_mode & 0777) != 0700 : (st.st_mode & 022) != 0;
  if (open && (!tighten || chmod(folder.c_str(), 0700) != 0))
    throw PrivateFileError(folder + " is open to other users");
}

std::string moveAsideDamaged(const std::string& path) {
  for (int n = 1;; ++n) {
    const std::string target = path + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
    // RENAME_NOREPLACE fails with EEXIST instead of overwriting, so the loop tries p.damaged, then
    // p.damaged.2 and on.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      return target;
    if (errno != EEXIST) throw PrivateFileError("Cannot move " + path + " aside: " + reason());
  }
}

std::string privateFolderIn(const std::string& parent) {
  // The uid in the name gives each user of a shared parent a folder of their own.
  const std::string folder = parent + "/tarvolt-" + std::to_string(getuid());
  makePrivateFolder(folder, true);
  return folder;
}

std::string createPrivateFile(const std::string& folder, const std::string& name,
                              const foundation::Bytes& bytes) {
  const std::string path = folder + "/" + name;
  // O_EXCL with O_NOFOLLOW refuses both an existing name and a link at the name.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) throw PrivateFileExists(path + " exists");
    throw PrivateFileError("Cannot create " + path + ": " + reason());
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = reason();
      close(fd);
      // The partly written file is removed.
      unlink(path.c_str());
      throw PrivateFileError("Cannot write " + path + ": " + why);
    }
    written += std::size_t(n);
  }
  if (close(fd) != 0) {
    const std::string why = reason();
    unlink(path.c_str());
    throw PrivateFileError("Cannot write " + path + ": " + why);
  }
  return path;
}

}  // namespace platform
