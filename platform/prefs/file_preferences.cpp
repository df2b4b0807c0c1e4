#include "platform/prefs/file_preferences.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/log/log.h"
#include "platform/paths/private_files.h"

namespace platform {

using foundation::Json;

namespace {
const foundation::Log kLog("storage", "FilePreferences");
}

std::string FilePreferences::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString() +
         "/preferences.json";
}

namespace {

// The file's bytes; nothing when it does not exist. Any other failure (no
// permission for now, too many open files, an I/O error) says nothing about
// the content, so it is an error, never damage.
std::optional<std::string> readIfPresent(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;  // no such file
    throw PreferencesError("Cannot open the preferences in " + path + ": " + std::strerror(errno));
  }
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      throw PreferencesError("Cannot read the preferences in " + path + ": " + std::strerror(err));
    }
    if (n == 0) break;
    content.append(buffer, std::size_t(n));
  }
  ::close(fd);
  return content;
}

// Moves a damaged file to the first free name of path.damaged,
// path.damaged.2, ...; an earlier copy is never replaced.
void moveAside(const std::string& path) {
  for (int n = 1;; ++n) {
    const std::string target = path + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      kLog.warning("Cannot read the preferences in " + path + "; moved to " + target +
                   ", starting empty");
      return;
    }
    if (errno != EEXIST)
      throw PreferencesError("Cannot move the damaged preferences " + path +
                             " aside: " + std::strerror(errno));
  }
}

}  // namespace

std::shared_ptr<FilePreferences> FilePreferences::open(std::string path) {
  Json entries = Json::object();
  if (auto content = readIfPresent(path)) {
    Json loaded = Json::parse(*content, nullptr, /*allow_exceptions=*/false);
    if (loaded.is_object()) {
      entries = std::move(loaded);
    } else {
      moveAside(path);
    }
  }
  return std::shared_ptr<FilePreferences>(new FilePreferences(std::move(path), std::move(entries)));
}

std::optional<std::string> FilePreferences::getString(const std::string& key) const {
  auto it = entries_.find(kKeyPrefix + key);
  if (it == entries_.end()) return std::nullopt;
  if (!it->is_string()) throw PreferencesError("The preference " + key + " is not a text");
  return it->get<std::string>();
}

QCoro::Task<bool> FilePreferences::setString(std::string key, std::string value) {
  Json next = entries_;
  next[kKeyPrefix + key] = std::move(value);
  if (!save(next)) co_return false;
  entries_ = std::move(next);
  co_return true;
}

QCoro::Task<bool> FilePreferences::remove(std::string key) {
  if (entries_.find(kKeyPrefix + key) == entries_.end()) co_return true;
  Json next = entries_;
  next.erase(kKeyPrefix + key);
  if (!save(next)) co_return false;
  entries_ = std::move(next);
  co_return true;
}

bool FilePreferences::save(const Json& entries) const {
  std::string text;
  try {
    text = entries.dump();
  } catch (const Json::exception& e) {
    kLog.warning(std::string("Cannot store the preferences: ") + e.what());
    return false;
  }
  // Every step is checked: a save that fails anywhere (a full disk most of
  // all) leaves the file as it was, byte for byte.
  try {
    const std::string folder =
        QFileInfo(QString::fromStdString(path_)).absolutePath().toStdString();
    makePrivateFolders(folder);
    replaceFile(path_, text);
    return true;
  } catch (const foundation::Exception& e) {
    kLog.warning("Cannot save the preferences, the file is left as it was: " + e.message());
    return false;
  }
}

}  // namespace platform
