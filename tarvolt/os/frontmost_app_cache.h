#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvolt/os/desktop_entries.h"
#include "tarvolt/os/os_services.h"

namespace tarvolt {

// What the frontmost application is, per window class, so that answering
// "get" on the UI thread is a map look-up. Resolving a new class (the
// launcher entries) and reading its icon run on a background thread; a new
// class is answered once both are known.
class FrontmostAppCache {
 public:
  // Both run on the background thread, one call at a time.
  struct Lookup {
    std::function<std::optional<DesktopEntry>(const QString& wmClass)> entryOf;
    // Base64 PNG of a window's icon (the entry's when the window has none).
    std::function<std::optional<std::string>(unsigned long window,
                                             const std::optional<DesktopEntry>& entry)>
        iconOf;
  };

  explicit FrontmostAppCache(Lookup lookup);
  // Waits for the background work; answers still due are dropped.
  ~FrontmostAppCache();

  // UI thread. Calls reply at once for a known class, else once the class is
  // resolved.
  void resolve(unsigned long window, const QString& wmClass, FrontmostReply reply);
  // The application id of a class resolved already, without waiting.
  std::optional<std::string> knownId(const QString& wmClass) const;
  // Forgets every resolved class (the launcher entries changed).
  void clear();

 private:
  struct Known {
    bool resolved = false;
    FrontmostApplication app;
    std::vector<FrontmostReply> waiting;
  };

  std::shared_ptr<Lookup> lookup_;
  std::map<QString, Known> known_;
  QObject context_;  // answers from the background land only while it lives
  QThreadPool pool_;
};

}  // namespace tarvolt
