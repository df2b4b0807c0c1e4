#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/bloc/cubit.h"
#include "platform/sqlite/worker.h"

namespace corvane {

// A database file that cannot be used now: copies are not being saved.
struct DatabaseTrouble {
  std::string file;     // "clipboard_db.sqlite"
  bool opening = true;  // cannot be opened (else: a write to it failed)
  std::string reason;   // the system's or SQLite's words
  bool operator==(const DatabaseTrouble&) const = default;
};

// A damaged database file that was kept aside for a new one.
struct KeptAsideDatabase {
  std::string file;
  std::string keptAs;  // the path it was moved to
  bool operator==(const KeptAsideDatabase&) const = default;
};

struct StorageHealthState {
  std::vector<DatabaseTrouble> troubles;     // one per file, in the order they arose
  std::vector<KeptAsideDatabase> keptAside;  // until the user has read it
  bool savesCopies() const { return troubles.empty(); }
  bool operator==(const StorageHealthState&) const = default;
};

// What the databases say about their files, for the window's notice and the tray's tool tip:
// that copies are not being saved and why, until they are again, and which damaged file was
// kept aside. UI thread only; watch() wires a database's worker to it.
class StorageHealthCubit : public foundation::Cubit<StorageHealthState>,
                           public std::enable_shared_from_this<StorageHealthCubit> {
 public:
  StorageHealthCubit() : Cubit("StorageHealthCubit", StorageHealthState{}) {}

  // Sets the options' callbacks: what the worker of `file` tells reaches this holder on the UI
  // thread (while it lives).
  void watch(platform::sqlite::DatabaseOptions& options, const std::string& file);

  void report(const std::string& file, const std::optional<platform::sqlite::FileTrouble>& trouble);
  void reportKeptAside(const std::string& file, const std::string& keptAs);
  // The user has read the notice of the files kept aside.
  void dismissKeptAside();
};

}  // namespace corvane
