#pragma once

#include <memory>
#include <string>

namespace corvane {

// The box's lock file, holding {"isolated":false} and locked exclusively
// (flock) for as long as the box is open.
class BoxLockFile {
 public:
  // Takes the lock. Throws StateStoreLocked, touching nothing, when another
  // holder has it, and StateStoreError when the file cannot be used.
  static std::unique_ptr<BoxLockFile> acquire(const std::string& path);
  ~BoxLockFile();  // releases the lock and deletes the file
  BoxLockFile(const BoxLockFile&) = delete;
  BoxLockFile& operator=(const BoxLockFile&) = delete;

 private:
  BoxLockFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_;
};

}  // namespace corvane
