/*
 * Finds launcher entries for a window class by scanning the "applications" folders under the XDG
 * data folders. The constructor fixes the folder list. findByWmClass takes the lock and calls
 * refreshIfChanged, which rebuilds the cached list only when a folder's modification time has
 * moved, then searches that list. parse reads one file's main group into an entry and drops hidden
 * and non-application entries.
 */
#include "tarvolt/os/desktop_entries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

namespace tarvolt {

DesktopEntries::DesktopEntries(QStringList dataDirs) {
  for (const QString& d : dataDirs) appDirs_ << QDir(d).filePath("applications");
}

// Order matters: the home data folder comes first, so its entries shadow system ones in the scan.
// With neither variable set the list is ~/.local/share, /usr/local/share, /usr/share.
QStringList DesktopEntries::defaultDataDirs() {
  QStringList dirs;
  QString home = qEnvironmentVariable("XDG_DATA_HOME");
  if (home.isEmpty()) home = QDir::home().filePath(".local/share");
  dirs << home;
  QString rest = qEnvironmentVariable("XDG_DATA_DIRS");
  if (rest.isEmpty()) rest = "/usr/local/share:/usr/share";
  for (const QString& d : rest.split(':', Qt::SkipEmptyParts)) dirs << d;
  return dirs;
}

std::optional<DesktopEntry> DesktopEntries::parse(const QString& path, const QString& id) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  QTextStream in(&file);
  in.setCodec("UTF-8");
  DesktopEntry entry;
  entry.id = id;
  entry.fileName = QFileInfo(path).completeBaseName();
  bool inMain = false;
  QString type;
  bool hidden = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    // Only keys inside "[Desktop Entry]" count; any other group header, such as an action group,
    // turns reading off until the main group appears again.
    if (line.startsWith('[')) {
      inMain = line == "[Desktop Entry]";
      continue;
    }
    if (!inMain) continue;
    const int eq = line.indexOf('=');
    // eq <= 0 skips lines without '=' and lines whose key would be empty.
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    if (key == "Name")
      entry.name = value;
    else if (key == "Icon")
      entry.icon = value;
    else if (key == "StartupWMClass")
      entry.startupWmClass = value;
    else if (key == "Type")
      type = value;
    else if (key == "Hidden")
      hidden = value == "true";
  }
  // Type is judged after every line is read, so its place in the group does not matter; a file
  // without Type is dropped.
  if (hidden || type != "Application") return std::nullopt;
  return entry;
}

void DesktopEntries::refreshIfChanged() {
  std::vector<QDateTime> stamps;
  for (const QString& dir : appDirs_) stamps.push_back(QFileInfo(dir).lastModified());
  // The first call always scans; later calls rescan only when the list of folder times differs
  // from the stored one.
  if (scanned_ && stamps == stamps_) return;
  scanned_ = true;
  stamps_ = std::move(stamps);
  entries_.clear();
  // An id found in an earlier folder hides the same id further down the list.
  QSet<QString> seen;
  for (const QString& dir : appDirs_) {
    QDirIterator it(dir, {"*.desktop"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QString rel = QDir(dir).relativeFilePath(path);
      // sizeof counts the terminating null, so this chops 8 characters: "kde/org.foo.desktop"
      // becomes "kde/org.foo", and then the id "kde-org.foo".
      rel.chop(int(sizeof(".desktop")) - 1);
      const QString id = rel.replace('/', '-');
      if (seen.contains(id)) continue;
      seen.insert(id);
      if (auto e = parse(path, id)) entries_.push_back(std::move(*e));
    }
  }
}

std::optional<DesktopEntry> DesktopEntries::findByWmClass(const QString& wmClass) {
  if (wmClass.isEmpty()) return std::nullopt;
  // The lock covers both the rescan and the search, so concurrent callers never see a half-built
  // list.
  std::lock_guard lock(mutex_);
  refreshIfChanged();
  // Every StartupWMClass is tried before any file name, so a declared class wins: "Firefox"
  // matches firefox.desktop only when no entry declares StartupWMClass=Firefox.
  for (const DesktopEntry& e : entries_)
    if (!e.startupWmClass.isEmpty() && e.startupWmClass.compare(wmClass, Qt::CaseInsensitive) == 0)
      return e;
  for (const DesktopEntry& e : entries_) {
    if (e.fileName.compare(wmClass, Qt::CaseInsensitive) == 0) return e;
  }
  return std::nullopt;
}

}  // namespace tarvolt
