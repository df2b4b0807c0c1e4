#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvolt {

// What a launcher entry tells about an application.
struct DesktopEntry {
  QString id;  // the desktop-file id without ".desktop"
  QString name;
  QString icon;  // a theme icon name or an absolute path; may be empty
  QString startupWmClass;
  QString fileName;  // without ".desktop"
};

// The application entries of the XDG data folders, looked up by a window's
// WM_CLASS class. Rescans when a folder changes. Safe to use from several
// threads.
class DesktopEntries {
 public:
  // Folders holding "applications/", most important first; by default
  // $XDG_DATA_HOME then $XDG_DATA_DIRS.
  explicit DesktopEntries(QStringList dataDirs = defaultDataDirs());

  // The entry whose StartupWMClass, or else whose file name, equals the class
  // (ignoring case, as classes are conventionally capitalised).
  std::optional<DesktopEntry> findByWmClass(const QString& wmClass);

  static QStringList defaultDataDirs();
  // The "applications" folders searched.
  const QStringList& folders() const { return appDirs_; }
  // Reads one entry file; nothing for a hidden or non-application entry.
  static std::optional<DesktopEntry> parse(const QString& path, const QString& id);

 private:
  void refreshIfChanged();

  QStringList appDirs_;
  std::mutex mutex_;
  std::vector<QDateTime> stamps_;
  std::vector<DesktopEntry> entries_;
  bool scanned_ = false;
};

}  // namespace tarvolt
