#include "platform/prefs/file_preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstdio>

#include <sys/stat.h>

#include "foundation/log/log.h"

namespace platform {

using foundation::Json;

namespace {
const foundation::Log kLog("FilePreferences");
}

std::string FilePreferences::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString() +
         "/preferences.json";
}

std::shared_ptr<FilePreferences> FilePreferences::open(std::string path) {
  Json entries = Json::object();
  QFile file(QString::fromStdString(path));
  if (file.exists()) {
    Json loaded;
    if (file.open(QIODevice::ReadOnly)) {
      loaded = Json::parse(file.readAll().toStdString(), nullptr, /*allow_exceptions=*/false);
    }
    if (loaded.is_object()) {
      entries = std::move(loaded);
    } else {
      kLog.warning("Cannot read the preferences in " + path + "; starting empty");
      std::rename(path.c_str(), (path + ".damaged").c_str());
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
  const QString path = QString::fromStdString(path_);
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) return false;
  ::chmod(QFile::encodeName(folder).constData(), 0700);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Set on the temporary file, so the entries are never readable by others.
  if (::fchmod(file.handle(), 0600) != 0) {
    file.cancelWriting();
    return false;
  }
  if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace platform
