#include "corvane/core/storage/box_lock_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corvane/core/storage/box_io_hooks.h"
#include "corvane/core/storage/state_store_errors.h"
#include "foundation/json/json.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog("storage", "StateStore");
const foundation::Log kUnnamedLog = foundation::Log::unnamed("storage");

constexpr char kContent[] = "{\"isolated\":false}";

[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw StateStoreError(what + " " + path + ": " + std::strerror(errno));
}

bool lastOpenedIsolated(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  const auto json = foundation::Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return false;
  const auto it = json.find("isolated");
  return it != json.end() && it->is_boolean() && it->get<bool>();
}
}  // namespace

std::unique_ptr<BoxLockFile> BoxLockFile::acquire(const std::string& path) {
  if (lastOpenedIsolated(path))
    kUnnamedLog.warning("The box was last opened by a multi-worker state store.");
  // A holder that deleted the file between our open and our lock leaves us
  // locking a file nobody else can see: lock again until the locked file is
  // the one at the path.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) fail("Cannot open the lock file", path);
    if (const auto& hook = BoxIoHooks::instance().beforeLock) hook(path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK)
        throw StateStoreLocked("The state store is in use by another process (lock file " + path +
                               ")");
      errno = err;
      fail("Cannot lock", path);
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      // The lock is the flock; the content only says which kind of store
      // holds it. A full disk must not fail the open (start-up would take
      // that for damage and delete the store): an empty file reads as "not
      // isolated".
      if (::ftruncate(fd, 0) != 0 ||
          ::pwrite(fd, kContent, sizeof kContent - 1, 0) != ssize_t(sizeof kContent - 1))
        kLog.warning("Cannot write the lock file " + path + ": " + std::strerror(errno) +
                     "; the store is locked all the same");
      return std::unique_ptr<BoxLockFile>(new BoxLockFile(path, fd));
    }
    ::close(fd);
  }
  throw StateStoreError("Cannot lock " + path + ": it keeps being replaced");
}

BoxLockFile::~BoxLockFile() {
  // Deleted while still locked, so no other holder's file is deleted.
  ::unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace corvane
