#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/bytes/bytes.h"

namespace corvane {

// The files of one disk cache: for a key, "<H>.cache" with the data and
// "<H>.cache.meta" with the expiry in milliseconds since the epoch (decimal,
// no line end). H is the decimal FNV-1a (64-bit) hash of the key's UTF-8.
// Blocking file work, for a background thread.
class DiskCacheFolder {
 public:
  explicit DiskCacheFolder(std::string path) : path_(std::move(path)) {}

  static std::uint64_t keyHash(const std::string& key);
  const std::string& path() const { return path_; }
  std::string dataPath(const std::string& key) const;
  std::string metaPath(const std::string& key) const { return dataPath(key) + ".meta"; }

  // Creates the folder and its parents when missing, user-only (0700).
  void ensure() const;
  // The data of a live entry; nothing when absent, and nothing for an entry
  // whose expiry is before now (its files are deleted). Throws for files that
  // cannot be read and an expiry that is not a decimal integer.
  std::optional<foundation::Bytes> readLive(const std::string& key, std::int64_t nowMs) const;
  void writeData(const std::string& key, const foundation::Bytes& data) const;
  void writeExpiry(const std::string& key, std::int64_t expiresAtMs) const;
  void remove(const std::string& key) const;

 private:
  std::string path_;
};

}  // namespace corvane
