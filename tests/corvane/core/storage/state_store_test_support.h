/*
 * Helpers shared by the state store tests: raw reading and writing of whole files, the paths of
 * the box, lock and compacted files in a store folder, frame parsing with BoxFile, and synchronous
 * open and close that run the store's tasks to completion with runUntilDone.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "corvane/core/storage/box_file.h"
#include "corvane/core/storage/state_store.h"
#include "foundation/async/event_loop.h"

namespace corvane::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string boxPath(const std::string& dir) { return dir + "/hydrated_box.hive"; }
inline std::string lockPath(const std::string& dir) { return dir + "/hydrated_box.lock"; }
inline std::string compactPath(const std::string& dir) { return dir + "/hydrated_box.hivec"; }

// The whole frames at the start of the data (stops at the first rejected one).
inline std::vector<BoxFile::Frame> framesOf(const Bytes& data) {
  std::vector<BoxFile::Frame> frames;
  std::size_t offset = 0;
  for (;;) {
    auto r = BoxFile::readFrame(data.data(), data.size(), offset);
    // Stops at any non-frame status, whether end of data, a partial frame or a rejected one.
    if (r.status != BoxFile::Status::frame) return frames;
    // A frame's length is its whole size on disk, so adding it reaches the next frame.
    offset += r.frame->length;
    frames.push_back(std::move(*r.frame));
  }
}

inline std::shared_ptr<StateStore> openStore(const std::string& dir,
                                             StateStore::Options options = {}) {
  return foundation::runUntilDone(StateStore::open(dir, options));
}

inline void closeStore(const std::shared_ptr<StateStore>& store) {
  foundation::runUntilDone(store->close());
}

}  // namespace corvane::test
