#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "platform/sqlite/connection.h"
#include "platform/sqlite/sqlite_value.h"

namespace platform::sqlite {

// Why a database file cannot be used now, in the system's or SQLite's words: it cannot be
// opened, or a write failed for the file's sake (no room, no permission, an I/O error).
struct FileTrouble {
  bool opening = true;
  std::string reason;
  bool operator==(const FileTrouble&) const = default;
};

struct DatabaseOptions {
  // The database file; asked for on the worker thread when the connection
  // first opens. Missing parent folders are created.
  std::function<std::string()> path;
  // Stored in PRAGMA user_version.
  int schemaVersion = 1;
  // Brings a file from the stored version to schemaVersion; runs inside the
  // opening transaction, only when the two differ. Throwing fails the opening.
  std::function<void(Connection&, int from, int to)> migrate;
  // Runs at every opening after the migration, inside the same transaction:
  // what every file needs whatever its version (CREATE INDEX IF NOT EXISTS).
  std::function<void(Connection&)> prepare;
  // Told on the worker thread when whether the file can be used changes: after an opening and
  // after each write or transaction; nothing once it works (again).
  std::function<void(const std::optional<FileTrouble>&)> onTrouble;
  // Told on the worker thread when the file was no database or failed its integrity check at
  // an opening: it was moved to keptAs (its -wal file beside it) and a new one made.
  std::function<void(const std::string& keptAs, const std::string& why)> onKeptAside;
};

namespace detail {

enum class JobKind { read, write, transaction };

// The thread that owns the connection; everything it runs is queued in order.
// Thread-safe: any thread may queue (under its lock); jobs, watches and their
// callbacks run on the worker.
class Worker {
 public:
  explicit Worker(DatabaseOptions options);
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Runs body on the worker (inside BEGIN IMMEDIATE..COMMIT for a transaction),
  // then done with its error, if any, also on the worker. Writes notify the
  // watches of their tables once committed.
  void submit(JobKind kind, Tables tables, std::function<void(Connection&)> body,
              std::function<void(std::exception_ptr)> done);
  // Registers a query that runs now and again after each committed write to
  // one of its tables; onError gets a failure of the opening.
  std::uint64_t addWatch(Tables tables, std::function<void(Connection&)> run,
                         std::function<void(std::exception_ptr)> onError);
  void removeWatch(std::uint64_t id);
  // Between hold and release (queued in order, may nest) watches are not
  // re-run; release re-runs once those whose tables were written meanwhile.
  void holdNotifications();
  void releaseNotifications();
  // After the jobs queued before it, closes the connection (SQLite then folds
  // the -wal file into the database and deletes it); later jobs fail and
  // watches no longer run. The future is ready once it is closed.
  std::shared_future<void> close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace detail

}  // namespace platform::sqlite
