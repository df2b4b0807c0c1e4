#pragma once

#include <memory>
#include <string>

#include "foundation/json/json.h"
#include "platform/prefs/preferences.h"

namespace platform {

// Preferences in a file of our own: one flat JSON object, every key filed
// under kKeyPrefix, replaced atomically on each change, readable by the user
// only (file 0600, folder 0700). Not QSettings, which rewrites keys holding
// "/" (and Base64 keys do).
class FilePreferences : public Preferences {
 public:
  static constexpr const char* kKeyPrefix = "tarvolt.";

  // ~/.config/Tarvolt/preferences.json
  static std::string defaultPath();
  // Loads the file; a missing file is empty, one whose content is not a JSON
  // map is moved aside (to path + ".damaged", or ".damaged.2" and on when
  // taken) with a warning and starts empty. Throws PreferencesError, touching
  // nothing, when the file cannot be opened or read, or not be moved aside.
  static std::shared_ptr<FilePreferences> open(std::string path);

  std::optional<std::string> getString(const std::string& key) const override;
  QCoro::Task<bool> setString(std::string key, std::string value) override;
  QCoro::Task<bool> remove(std::string key) override;

 private:
  FilePreferences(std::string path, foundation::Json entries)
      : path_(std::move(path)), entries_(std::move(entries)) {}
  bool save(const foundation::Json& entries) const;

  std::string path_;
  foundation::Json entries_;
};

}  // namespace platform
