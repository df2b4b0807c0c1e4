#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <string>

#include "tests/support/temp_dir.h"

namespace test_support {

// A small tmpfs of its own, which fill() takes to its last byte so that every
// write needing room fails with ENOSPC, as on a full disk. Mounting needs
// root (CI runs the tests as root); elsewhere `available()` is false and
// `whyUnavailable()` says why, for GTEST_SKIP.
class FullDisk {
 public:
  explicit FullDisk(std::uint64_t bytes = 1u << 20);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool available() const { return mounted_; }
  const std::string& whyUnavailable() const { return why_; }
  // The mount point.
  std::string path() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }

  // Takes the room left with a file of its own, until a write fails.
  void fill();
  // Gives that room back.
  void makeRoom();

 private:
  TempDir dir_;
  bool mounted_ = false;
  std::string why_;
};

// Sets the process's file-size limit (RLIMIT_FSIZE) with SIGXFSZ ignored, so a
// write past it fails with EFBIG instead of ending the process; restores both.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace test_support
