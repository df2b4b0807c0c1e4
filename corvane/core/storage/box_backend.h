#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corvane/core/storage/box_key.h"
#include "corvane/core/storage/box_lock_file.h"
#include "foundation/json/json.h"

namespace corvane {

// A value as the store keeps it in memory: its plain JSON form, or (for a
// value read from the file that has no plain form) why it has none.
struct StoredValue {
  std::shared_ptr<const foundation::Json> json;
  std::string notPlainReason;
};

// One frame to append; a null value is a deletion.
struct FrameWrite {
  BoxKey key;
  std::shared_ptr<const foundation::Json> value;
};

// The box's files: runs on the state store's worker thread only. Keeps the
// file offset of every live frame and counts stale entries for compaction.
class BoxBackend {
 public:
  // Opens the box `name` in the folder and loads its live values. Throws
  // StateStoreLocked when another holder has the lock file (nothing is
  // touched), BoxFormatError for a checksum-valid frame that cannot be
  // decoded, StateStoreError for file errors; on every failure but the first
  // the lock file is deleted again.
  static std::shared_ptr<BoxBackend> open(const std::string& directory, const std::string& name,
                                          std::uint64_t maxFrameLength,
                                          std::map<BoxKey, StoredValue>& values);
  ~BoxBackend();
  BoxBackend(const BoxBackend&) = delete;
  BoxBackend& operator=(const BoxBackend&) = delete;

  // Appends the frames in one write. On failure the file is as it was and the
  // error is thrown.
  void append(const std::vector<FrameWrite>& frames);
  // Compacts when more than 60 entries are stale and they are more than 15%
  // of the live keys, or when the file is longer than twice its live frames
  // plus 64 KB.
  void compactIfNeeded();
  void compact();
  // Compacts when any entry is stale: no replaced value stays in the file.
  void compactIfStale();
  // Empties the file.
  void clear();
  // Closes the files and deletes the lock file; nothing when already closed.
  void close();

  std::size_t staleEntries() const { return stale_; }

 private:
  struct Location {
    std::uint64_t offset;
    std::uint32_t length;
  };

  BoxBackend(std::string boxPath, std::uint64_t maxFrameLength, std::unique_ptr<BoxLockFile> lock);
  void openFiles();
  void closeFiles();
  void load(std::map<BoxKey, StoredValue>& values);
  void record(const BoxKey& key, bool deletion, Location where);

  std::string boxPath_;
  std::string compactPath_;
  std::uint64_t maxFrameLength_;
  std::unique_ptr<BoxLockFile> lock_;
  int readFd_ = -1;
  int writeFd_ = -1;
  std::uint64_t writeOffset_ = 0;
  std::map<BoxKey, Location> live_;
  std::uint64_t liveBytes_ = 0;  // the live frames' lengths
  std::size_t stale_ = 0;
  bool closed_ = false;
};

}  // namespace corvane
