#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/sqlite/sqlite_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sqlite {

// The current row of a running statement; valid only inside the callback
// that receives it.
class RowView {
 public:
  explicit RowView(sqlite3_stmt* stmt) : stmt_(stmt) {}

  int columnCount() const;
  std::string columnName(int i) const;
  bool isNull(int i) const;
  std::int64_t getInt(int i) const;
  double getDouble(int i) const;
  // A NULL column reads as the empty text.
  std::string getText(int i) const;
  std::optional<std::string> getOptionalText(int i) const;
  std::optional<std::int64_t> getOptionalInt(int i) const;
  foundation::Bytes getBlob(int i) const;
  Value get(int i) const;

 private:
  sqlite3_stmt* stmt_;
};

// A materialised row: column names and values.
struct Row {
  std::shared_ptr<const std::vector<std::string>> names;
  std::vector<Value> values;

  // The value of the named column; throws when there is no such column.
  const Value& operator[](std::string_view column) const;
};

// One open SQLite connection. Not thread-safe: a Database keeps it on its
// worker thread. Values reach SQL only as bound parameters.
class Connection {
 public:
  // How long a statement waits for another process's lock on the file.
  static constexpr int kBusyTimeoutMs = 5000;

  // Opens (creating when missing) the file; throws SqliteException.
  explicit Connection(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one statement to its end, discarding rows.
  void execute(std::string_view sql, const Params& params = {});
  // Runs one statement, calling onRow for every result row.
  void forEachRow(std::string_view sql, const Params& params,
                  const std::function<void(const RowView&)>& onRow);
  std::vector<Row> query(std::string_view sql, const Params& params = {});
  // The first column of the first row, or nothing for no row or NULL.
  std::optional<std::int64_t> queryInt(std::string_view sql, const Params& params = {});

  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t changes() const;
  bool inTransaction() const;

  int userVersion();
  void setUserVersion(int version);

  // Copies the -wal file back into the database and empties it. Readers of another process are
  // not waited for: then as much as can be is copied and the file stays. Whether it was emptied.
  // Every checkpoint works so (SQLite's automatic one, after 1000 pages, included): content
  // deleted before one stays in neither file, as SQLite's own would leave old pages in the -wal
  // file until they are written over.
  bool checkpoint(const char* database = nullptr);
  // Once the -wal file holds as many pages as SQLite's automatic checkpoint waits for, a commit
  // checkpoints at once, before it returns; deferred, it only marks the checkpoint due, and the
  // owner runs it when it suits (a worker: after the watch re-runs the commit brings).
  void deferCheckpoints() { deferCheckpoints_ = true; }
  // Whether a deferred checkpoint is due; clears the mark.
  bool takeDueCheckpoint() { return std::exchange(checkpointDue_, false); }

  // Every row inserted, updated or deleted on this connection is counted
  // with its table and rowid, so a cache of query results can re-read only
  // what changed. Deleting all rows of a table goes row by row for this.
  std::uint64_t changeSequence() const { return changeSequence_; }
  // The rowids of the table changed after the sequence number; nothing when
  // the log no longer reaches back that far (everything may have changed).
  std::optional<std::vector<std::int64_t>> rowsChangedSince(std::string_view table,
                                                            std::uint64_t since) const;

  // The values the last statement was given, kept when it inserted one row into the table and
  // changed nothing else: a reader on this connection (a watch re-running after the commit) can
  // build that row from them instead of reading megabytes back. A later change of the row, a
  // failed transaction or dropInserted lets them go.
  void keepInserted(std::string_view table, Params values);
  // The values kept for that row of the table, handed over; nothing when none are.
  std::optional<Params> takeInserted(std::string_view table, std::int64_t rowid);
  void dropInserted() { inserted_.reset(); }

  // Whether jobs wait on the worker that owns this connection. A watch query that reads
  // thousands of rows asks between them, and throws YieldToJobs to let them run first.
  bool jobsWaiting() const { return jobsWaiting_ && jobsWaiting_(); }
  void setJobsWaiting(std::function<bool()> probe) { jobsWaiting_ = std::move(probe); }

 private:
  struct RowChange {
    std::uint64_t sequence;
    std::string table;
    std::int64_t rowid;
  };
  static constexpr std::size_t kChangeLogLength = 4096;
  static void onRowChange(void* self, int op, const char* database, const char* table,
                          std::int64_t rowid);
  static constexpr int kCheckpointPages = 1000;  // SQLite's automatic checkpoint's

  sqlite3_stmt* prepare(std::string_view sql);
  void bind(sqlite3_stmt* stmt, const Params& params, std::string_view sql);
  // stepErrno: errno as the failing step left it.
  [[noreturn]] void fail(int code, std::string_view sql, int stepErrno = 0) const;

  sqlite3* db_ = nullptr;
  // Prepared statements are reused by their SQL text.
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  std::deque<RowChange> changes_;
  std::uint64_t changeSequence_ = 0;
  std::uint64_t forgottenUpTo_ = 0;  // changes up to this one are no longer logged
  std::function<bool()> jobsWaiting_;
  struct Inserted {
    std::string table;
    std::int64_t rowid;
    Params values;
  };
  std::optional<Inserted> inserted_;
  std::uint64_t statementStart_ = 0;  // changeSequence_ when the last statement began
  int lastOp_ = 0;                    // what the last row change was (SQLITE_INSERT, ...)
  bool deferCheckpoints_ = false;
  bool checkpointDue_ = false;
};

// Thrown by a watch query that stops early for the jobs waiting behind it: no result is
// delivered, and the query runs again after them (what it read so far may be kept by it).
struct YieldToJobs {};

}  // namespace platform::sqlite
