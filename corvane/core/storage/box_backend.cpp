/*
 * Keeps a key-value box as an append-only file of frames, read and written through separate
 * descriptors. open takes the lock and settles any leftover compaction copy. It then replays every
 * frame through load, which rebuilds the values and an index of each live key's frame offset and
 * length and cuts off a damaged tail. append encodes a batch, writes it at writeOffset_ and only
 * then updates the index through record. compact copies the live frames into the path plus "c" and
 * renames that copy over the box.
 */
#include "corvane/core/storage/box_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corvane/core/storage/box_file.h"
#include "corvane/core/storage/box_io_hooks.h"
#include "corvane/core/storage/state_store_errors.h"
#include "foundation/log/log.h"
#include "platform/paths/private_files.h"

namespace corvane {

namespace fs = std::filesystem;

namespace {

const foundation::Log kLog = foundation::Log::unnamed("storage");

constexpr std::size_t kCompactionBlock = 64000;
constexpr std::size_t kStaleThreshold = 60;
constexpr double kStaleRatio = 0.15;
// A few large values would otherwise pile up copies long before the count
// rule runs: the file may hold at most twice its live bytes plus this.
constexpr std::uint64_t kStaleBytesAllowance = 64 * 1024;

// err is a default argument, so errno is captured at the call, before building the message can
// change it; out-of-space errors get Trace::none and all others get Trace::record.
[[noreturn]] void fail(const std::string& what, const std::string& path, int err = errno) {
  throw StateStoreError(what + " " + path + ": " + std::strerror(err),
                        foundation::isNoSpaceError(err) ? StateStoreError::Trace::none
                                                        : StateStoreError::Trace::record);
}

int openFile(const std::string& path, int flags) {
  // O_CLOEXEC keeps the descriptor out of child processes; a file created here is readable and
  // writable by its owner only.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) fail("Cannot open", path);
  return fd;
}

void writeAll(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset,
              const std::string& path) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes is reported as EIO, since retrying it could loop forever.
    if (n <= 0) fail("Cannot write", path, n < 0 ? errno : EIO);
    data += n;
    size -= std::size_t(n);
    offset += std::uint64_t(n);
  }
}

// Reads up to size bytes; fewer only at the end of the file.
std::size_t readAll(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset,
                    const std::string& path) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, data + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("Cannot read", path);
    // Zero bytes means end of file, so the count returned can be short and callers compare it.
    if (n == 0) break;
    done += std::size_t(n);
  }
  return done;
}

StoredValue storedValueOf(const BoxValue& value) {
  try {
    // A value whose toJson throws is kept with no JSON and the message as its reason, so it does
    // not fail the whole load.
    return {std::make_shared<const foundation::Json>(value.toJson()), {}};
  } catch (const foundation::Exception& e) {
    return {nullptr, e.message()};
  }
}
}  // namespace

BoxBackend::BoxBackend(std::string boxPath, std::uint64_t maxFrameLength,
                       std::unique_ptr<BoxLockFile> lock)
    : boxPath_(std::move(boxPath)),
      compactPath_(boxPath_ + "c"),
      maxFrameLength_(maxFrameLength),
      lock_(std::move(lock)) {}

BoxBackend::~BoxBackend() { close(); }

std::shared_ptr<BoxBackend> BoxBackend::open(const std::string& directory, const std::string& name,
                                             std::uint64_t maxFrameLength,
                                             std::map<BoxKey, StoredValue>& values) {
  try {
    platform::makePrivateFolders(directory);
  } catch (const platform::PrivateFileError& e) {
    throw StateStoreError(e.message());
  }
  std::error_code ec;
  // The lock comes first: while another holder has it, its files are not ours
  // to restore or delete.
  auto lock = BoxLockFile::acquire(directory + "/" + name + ".lock");
  std::shared_ptr<BoxBackend> box(
      new BoxBackend(directory + "/" + name + ".hive", maxFrameLength, std::move(lock)));
  // From here a failure destroys `box`, which closes it and deletes the lock file.
  const bool haveBox = fs::exists(box->boxPath_, ec);
  const bool haveCompacted = fs::exists(box->compactPath_, ec);
  // With both files, compaction stopped before its rename and the box is whole, so the copy is
  // deleted. With only the copy, it becomes the box. With neither, an empty box is created.
  if (haveBox) {
    if (haveCompacted && ::unlink(box->compactPath_.c_str()) != 0)
      fail("Cannot delete", box->compactPath_);
  } else if (haveCompacted) {
    kLog.info("Restoring compacted file.");
    if (::rename(box->compactPath_.c_str(), box->boxPath_.c_str()) != 0)
      fail("Cannot restore", box->compactPath_);
  } else {
    ::close(openFile(box->boxPath_, O_WRONLY | O_CREAT));
  }
  // The descriptors are opened only once the box file is settled, and load needs the writeOffset_
  // that their fstat sets.
  box->openFiles();
  box->load(values);
  return box;
}

void BoxBackend::openFiles() {
  readFd_ = openFile(boxPath_, O_RDONLY);
  writeFd_ = openFile(boxPath_, O_WRONLY);
  struct stat st {};
  if (::fstat(writeFd_, &st) != 0) fail("Cannot read the size of", boxPath_);
  writeOffset_ = std::uint64_t(st.st_size);
}

void BoxBackend::closeFiles() {
  if (readFd_ >= 0) ::close(readFd_);
  if (writeFd_ >= 0) ::close(writeFd_);
  readFd_ = writeFd_ = -1;
}

void BoxBackend::load(std::map<BoxKey, StoredValue>& values) {
  // The whole file is read at once, and the vector is cut to what was actually read.
  std::vector<std::uint8_t> data(writeOffset_);
  data.resize(readAll(readFd_, data.data(), data.size(), 0, boxPath_));
  std::size_t offset = 0;
  for (;;) {
    auto result = BoxFile::readFrame(data.data(), data.size(), offset);
    if (result.status == BoxFile::Status::end) break;
    if (result.status == BoxFile::Status::rejected) {
      kLog.warning("Recovering corrupted box.");
      // The rejected frame and everything after it are cut off at its start; the values loaded
      // before it are kept.
      if (::ftruncate(writeFd_, off_t(offset)) != 0) fail("Cannot truncate", boxPath_);
      break;
    }
    BoxFile::Frame& frame = *result.frame;
    record(frame.key, !frame.value, {offset, frame.length});
    if (frame.value) {
      values[frame.key] = storedValueOf(*frame.value);
    } else {
      values.erase(frame.key);
    }
    offset += frame.length;
  }
  writeOffset_ = offset;
}

void BoxBackend::record(const BoxKey& key, bool deletion, Location where) {
  // Put A, put A again: stale becomes 1 and liveBytes_ loses the first length. Delete A: stale
  // becomes 2 and A leaves the index. Deleting a key that is not in the index adds one stale
  // entry.
  auto it = live_.find(key);
  if (it != live_.end()) {
    liveBytes_ -= it->second.length;
    ++stale_;
  } else if (deletion) {
    ++stale_;
  }
  if (deletion) {
    if (it != live_.end()) live_.erase(it);
    return;
  }
  live_[key] = where;
  liveBytes_ += where.length;
}

void BoxBackend::append(const std::vector<FrameWrite>& frames) {
  if (closed_) throw StateStoreError("The box is closed");
  std::vector<std::uint8_t> buffer;
  buffer.reserve(4096);
  std::vector<Location> where;
  where.reserve(frames.size());
  for (const FrameWrite& f : frames) {
    const std::size_t start = buffer.size();
    BoxFile::appendFrame(buffer, f.key, f.value.get(), maxFrameLength_);
    where.push_back({writeOffset_ + start, std::uint32_t(buffer.size() - start)});
  }
  try {
    writeAll(writeFd_, buffer.data(), buffer.size(), writeOffset_, boxPath_);
  } catch (...) {
    // The next append starts where this one did; a partial frame must not
    // linger at the end of the file either.
    if (::ftruncate(writeFd_, off_t(writeOffset_)) != 0) {
      // Reopening cuts off the partial frame as a damaged tail.
    }
    throw;
  }
  // The offset and the index move only after the whole write has succeeded, so a failed append
  // leaves them as they were.
  writeOffset_ += buffer.size();
  for (std::size_t i = 0; i < frames.size(); ++i) record(frames[i].key, !frames[i].value, where[i]);
}

void BoxBackend::compactIfNeeded() {
  if (closed_) return;
  // With 100000 live bytes the limit is 265536; a longer file is compacted whatever the stale
  // count.
  if (writeOffset_ > 2 * liveBytes_ + kStaleBytesAllowance) return compact();
  if (stale_ <= kStaleThreshold) return;
  // With no live key left every entry is stale.
  if (!live_.empty() && double(stale_) / double(live_.size()) <= kStaleRatio) return;
  compact();
}

void BoxBackend::compact() {
  std::vector<std::pair<BoxKey, Location>> frames(live_.begin(), live_.end());
  // Sorting by old offset makes the copy read the file forward and keep the frames' order.
  std::sort(frames.begin(), frames.end(),
            [](const auto& a, const auto& b) { return a.second.offset < b.second.offset; });

  const int out = openFile(compactPath_, O_WRONLY | O_CREAT | O_TRUNC);
  std::map<BoxKey, Location> moved;
  std::uint64_t written = 0;
  try {
    std::vector<std::uint8_t> block;
    block.reserve(kCompactionBlock);
    std::uint64_t position = 0;
    auto flush = [&](bool all) {
      std::size_t done = 0;
      // Writes whole blocks while enough is buffered, and with all also writes the rest; 150000
      // buffered bytes give two writes of 64000 and keep 22000 at the front.
      while (block.size() - done >= kCompactionBlock || (all && done < block.size())) {
        const std::size_t n = std::min(kCompactionBlock, block.size() - done);
        writeAll(out, block.data() + done, n, written, compactPath_);
        written += n;
        done += n;
      }
      block.erase(block.begin(), block.begin() + std::ptrdiff_t(done));
    };
    for (const auto& [key, loc] : frames) {
      const std::size_t start = block.size();
      block.resize(start + loc.length);
      // A frame shorter than its recorded length means the file no longer matches the index, so
      // the copy is abandoned.
      if (readAll(readFd_, block.data() + start, loc.length, loc.offset, boxPath_) != loc.length)
        throw StateStoreError("Could not compact box: Unexpected EOF.");
      // Each frame keeps its length, so its new offset is the running total and liveBytes_ stays
      // valid.
      moved[key] = {position, loc.length};
      position += loc.length;
      flush(false);
    }
    flush(true);
    // The replacement must be on disk before it takes the box's name.
    const auto& sync = BoxIoHooks::instance().syncCompacted;
    if ((sync ? sync(out) : ::fsync(out)) != 0) fail("Cannot flush", compactPath_);
  } catch (...) {
    ::close(out);
    ::unlink(compactPath_.c_str());
    throw;
  }
  ::close(out);
  // The descriptors are closed before the rename so that none keeps referring to the replaced
  // file.
  closeFiles();
  if (::rename(compactPath_.c_str(), boxPath_.c_str()) != 0) {
    // errno is saved before unlink and openFiles can overwrite it; the index is untouched and
    // still matches the reopened old file.
    const int err = errno;
    ::unlink(compactPath_.c_str());
    openFiles();
    fail("Could not compact box: cannot replace", boxPath_, err);
  }
  openFiles();
  live_ = std::move(moved);
  stale_ = 0;
}

void BoxBackend::clear() {
  if (closed_) throw StateStoreError("The box is closed");
  if (::ftruncate(writeFd_, 0) != 0) fail("Cannot truncate", boxPath_);
  // The index and counters are emptied along with the file so they keep matching it.
  writeOffset_ = 0;
  live_.clear();
  liveBytes_ = 0;
  stale_ = 0;
}

void BoxBackend::close() {
  if (closed_) return;
  // Set first so that the destructor's call after an explicit close does nothing.
  closed_ = true;
  closeFiles();
  lock_.reset();
}

}  // namespace corvane
