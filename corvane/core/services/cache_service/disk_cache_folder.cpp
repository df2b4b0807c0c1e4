/*
 * Blocking file work behind DiskCacheFolder. File names come from hashing the key, reads check the
 * expiry file before returning data, writes replace each file whole, and removal deletes both
 * files. Read, parse and delete failures throw foundation::Exception.
 */
#include "corvane/core/services/cache_service/disk_cache_folder.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/errors/exception.h"
#include "platform/paths/private_files.h"

namespace corvane {

namespace fs = std::filesystem;

namespace {
// Reads the whole file as binary. bad() catches a read error partway through; reaching end of file
// is normal.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw foundation::Exception("Cannot read " + path);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) throw foundation::Exception("Cannot read " + path);
  return content;
}

// A missing file is not an error, and an error while checking existence counts as missing.
void removeIfPresent(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  if (!fs::remove(path, ec) && ec) throw foundation::Exception("Cannot delete " + path);
}
}  // namespace

// Unsigned arithmetic wraps modulo 2^64, and bytes are read as unsigned char, so UTF-8 bytes above
// 127 go in as 128 to 255, not as negative values.
std::uint64_t DiskCacheFolder::keyHash(const std::string& key) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string DiskCacheFolder::dataPath(const std::string& key) const {
  return path_ + "/" + std::to_string(keyHash(key)) + ".cache";
}

void DiskCacheFolder::ensure() const { platform::makePrivateFolders(path_); }

std::optional<foundation::Bytes> DiskCacheFolder::readLive(const std::string& key,
                                                           std::int64_t nowMs) const {
  const std::string data = dataPath(key);
  std::error_code ec;
  // Without a data file the entry is absent, even if its meta file remains.
  if (!fs::exists(data, ec)) return std::nullopt;
  const std::string meta = metaPath(key);
  // An entry with no meta file never expires.
  if (fs::exists(meta, ec)) {
    const std::string text = readFile(meta);
    std::int64_t expiresAt = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), expiresAt);
    // The whole text must be the integer, so "123" with a trailing newline fails, and so does
    // empty text.
    if (err != std::errc() || end != text.data() + text.size() || text.empty())
      throw foundation::Exception("The expiry in " + meta + " is not an integer");
    // Only an expiry strictly before now counts as expired; one equal to now is still live.
    if (expiresAt < nowMs) {
      remove(key);
      return std::nullopt;
    }
  }
  const std::string content = readFile(data);
  return foundation::Bytes(content.begin(), content.end());
}

// Each file is replaced as a whole, so a reader (or the next launch after a
// crash) sees the old file or the whole new one, never a truncated one.
void DiskCacheFolder::writeData(const std::string& key, const foundation::Bytes& data) const {
  platform::replaceFile(dataPath(key), {reinterpret_cast<const char*>(data.data()), data.size()});
}

void DiskCacheFolder::writeExpiry(const std::string& key, std::int64_t expiresAtMs) const {
  platform::replaceFile(metaPath(key), std::to_string(expiresAtMs));
}

void DiskCacheFolder::remove(const std::string& key) const {
  removeIfPresent(dataPath(key));
  removeIfPresent(metaPath(key));
}

}  // namespace corvane
