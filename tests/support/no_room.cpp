/*
 * Makes writes fail for lack of room in two ways: FullDisk mounts a tmpfs of a given size over its
 * TempDir, fill() uses up that room with a filler file and makeRoom() deletes that file, while
 * FileSizeLimit lowers the soft RLIMIT_FSIZE and undoes it in its destructor.
 */
#include "tests/support/no_room.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace test_support {

namespace {
constexpr const char* kFiller = ".filler";
}

FullDisk::FullDisk(std::uint64_t bytes) {
  if (::geteuid() != 0) {
    why_ = "mounting a small tmpfs needs root (CI runs the tests as root)";
    return;
  }
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

FullDisk::~FullDisk() {
  // Lazily, so a file a test still holds open does not keep the mount.
  if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

void FullDisk::fill() {
  const int fd = ::open(file(kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // Large writes first, then ever smaller ones, down to the last byte.
  std::vector<char> block(1u << 16, 'f');
  // Sizes run 65536, 32768, … 1, and each is written until a write comes back short or fails, so
  // even the last few bytes are taken.
  for (std::size_t size = block.size(); size > 0; size /= 2)
    while (::write(fd, block.data(), size) == ssize_t(size)) {
    }
  ::close(fd);
}

void FullDisk::makeRoom() { ::unlink(file(kFiller).c_str()); }

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  // SIGXFSZ is ignored before the limit tightens, and the destructor restores the limit before the
  // handler, so no write past the limit ever meets the signal's default action.
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  ::getrlimit(RLIMIT_FSIZE, &old_);
  rlimit tight = old_;
  tight.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &tight);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, oldHandler_);
}

}  // namespace test_support
