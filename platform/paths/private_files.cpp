#include "platform/paths/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {
std::string reason() { return std::strerror(errno); }
}  // namespace

void makePrivateFolder(const std::string& folder, bool tighten) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw PrivateFileError("Cannot make " + folder + ": " + reason());
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0)
    throw PrivateFileError("Cannot read " + folder + ": " + reason());
  if (!S_ISDIR(st.st_mode)) throw PrivateFileError(folder + " is not a folder");
  if (st.st_uid != getuid()) throw PrivateFileError(folder + " belongs to another user");
  const bool open = tighten ? (st.st_mode & 0777) != 0700 : (st.st_mode & 022) != 0;
  if (open && (!tighten || chmod(folder.c_str(), 0700) != 0))
    throw PrivateFileError(folder + " is open to other users");
}

std::string privateFolderIn(const std::string& parent) {
  const std::string folder = parent + "/tarvolt-" + std::to_string(getuid());
  makePrivateFolder(folder, true);
  return folder;
}

std::string createPrivateFile(const std::string& folder, const std::string& name,
                              const foundation::Bytes& bytes) {
  const std::string path = folder + "/" + name;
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
