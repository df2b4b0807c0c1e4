/*
 * Wraps one SQLite connection: statements are prepared once per SQL text and cached, bound from a
 * list of values, and stepped by forEachRow, on which execute, query and queryInt are built. Hooks
 * installed at open log every row change with a sequence number in a bounded log, checkpoint or
 * mark a checkpoint due once the -wal file grows, and force deletes to go row by row.
 * rowsChangedSince answers from that log, and keepInserted and takeInserted hold the values of one
 * just-inserted row. Every SQLite error is turned into a SqliteException by fail.
 */
#include "platform/sqlite/connection.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sqlite3.h>

#include "platform/sqlite/sqlite_exception.h"

namespace platform::sqlite {

namespace {

// Resets a cached statement however the step loop ends.
struct StatementReset {
  sqlite3_stmt* stmt;
  // Bindings are cleared as well as the statement reset because text and blobs are bound without
  // copying and point into params, which do not outlive the call.
  ~StatementReset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

}  // namespace

int RowView::columnCount() const { return sqlite3_column_count(stmt_); }

std::string RowView::columnName(int i) const {
  const char* name = sqlite3_column_name(stmt_, i);
  // A null name reads as the empty string.
  return name ? name : "";
}

bool RowView::isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

std::int64_t RowView::getInt(int i) const { return sqlite3_column_int64(stmt_, i); }

double RowView::getDouble(int i) const { return sqlite3_column_double(stmt_, i); }

std::string RowView::getText(int i) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  if (text == nullptr) return {};
  // The length comes from sqlite3_column_bytes, called after the text, so a text with embedded
  // zero bytes is kept whole.
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
}

std::optional<std::string> RowView::getOptionalText(int i) const {
  // NULL gives nullopt here, where getText would give the empty string.
  if (isNull(i)) return std::nullopt;
  return getText(i);
}

std::optional<std::int64_t> RowView::getOptionalInt(int i) const {
  if (isNull(i)) return std::nullopt;
  return getInt(i);
}

foundation::Bytes RowView::getBlob(int i) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
  const int n = sqlite3_column_bytes(stmt_, i);
  // An empty blob may come back as a null pointer; both cases give empty bytes.
  if (data == nullptr || n <= 0) return {};
  return foundation::Bytes(data, data + n);
}

Value RowView::get(int i) const {
  // Picks the getter by the value's stored type, not the column's declared type; NULL and anything
  // else give nullptr.
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
      return getInt(i);
    case SQLITE_FLOAT:
      return getDouble(i);
    case SQLITE_TEXT:
      return getText(i);
    case SQLITE_BLOB:
      return getBlob(i);
    default:
      return nullptr;
  }
}

const Value& Row::operator[](std::string_view column) const {
  // Linear search; with duplicate column names the first one wins.
  for (std::size_t i = 0; i < names->size(); ++i)
    if ((*names)[i] == column) return values[i];
  throw SqliteException(SQLITE_RANGE, "No column named " + std::string(column));
}

Connection::Connection(const std::string& path) {
  // Each connection counts its changes from a base of its own, so a cache that followed an
  // earlier connection of the file (closed and opened again) finds its log reaches back too
  // little and reads everything again.
  static std::atomic<std::uint64_t> nextBase{0};
  // Example: the first connection starts at 0, the next at 2^40; a cache holding sequence 500 of
  // the first asks with since = 500 < 2^40 and gets nullopt. The counter is atomic as connections
  // may open on different threads.
  changeSequence_ = forgottenUpTo_ = nextBase.fetch_add(std::uint64_t{1} << 40);
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A handle is usually allocated even on failure, and its message is more specific than the
    // bare code's.
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    // The handle from a failed open must still be closed.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqliteException(rc, "Cannot open " + path + ": " + message, "",
                          SqliteException::Trace::record, message);
  }
  // Extended codes are on, which is why fail masks codes with 0xff.
  sqlite3_extended_result_codes(db_, 1);
  // Another process reading the file (a backup, a viewer) holds its lock for moments: waited
  // out instead of failing, as an opening that fails stays failed.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_update_hook(
      db_,
      [](void* self, int op, const char* database, const char* table, sqlite3_int64 rowid) {
        // The lambdas capture nothing so they convert to C function pointers; the connection
        // reaches them as the user-data pointer.
        onRowChange(self, op, database, table, rowid);
      },
      this);
  sqlite3_wal_hook(
      db_,
      [](void* self, sqlite3*, const char* database, int pages) {
        auto& c = *static_cast<Connection*>(self);
        // Below the threshold the hook does nothing.
        if (pages < kCheckpointPages) return SQLITE_OK;
        if (c.deferCheckpoints_)
          c.checkpointDue_ = true;
        else
          c.checkpoint(database);
        // The commit succeeds whatever the checkpoint returned.
        return SQLITE_OK;
      },
      this);
  // Emptying a table at once (the truncate optimisation) reports no row:
  // ignoring the deletion's authorisation makes it go row by row.
  sqlite3_set_authorizer(
      db_,
      [](void*, int action, const char*, const char*, const char*, const char*) {
        // Every other action is allowed.
        return action == SQLITE_DELETE ? SQLITE_IGNORE : SQLITE_OK;
      },
      nullptr);
}

void Connection::onRowChange(void* self, int op, const char*, const char* table,
                             std::int64_t rowid) {
  auto& c = *static_cast<Connection*>(self);
  // A later change of the kept row makes its kept values stale, so they are dropped.
  if (c.inserted_ && c.inserted_->rowid == rowid && c.inserted_->table == table)
    c.inserted_.reset();
  c.lastOp_ = op;
  // Pre-increment: the first change of a connection with base B gets B + 1, so a sequence read
  // before it (B) is still answerable.
  c.changes_.push_back({++c.changeSequence_, table, rowid});
  // At 4097 entries the oldest is dropped and forgottenUpTo_ becomes its sequence, so a since
  // below it can no longer be answered.
  if (c.changes_.size() > kChangeLogLength) {
    c.forgottenUpTo_ = c.changes_.front().sequence;
    c.changes_.pop_front();
  }
}

void Connection::keepInserted(std::string_view table, Params values) {
  inserted_.reset();
  // Keeps values only when the statement made exactly one change and it was an insert into this
  // table: with statementStart_ 100, a lone insert makes change 101; a trigger that also writes
  // makes 102, and nothing is kept.
  if (changeSequence_ != statementStart_ + 1 || lastOp_ != SQLITE_INSERT || changes_.empty() ||
      changes_.back().table != table)
    return;
  inserted_ = Inserted{std::string(table), changes_.back().rowid, std::move(values)};
}

std::optional<Params> Connection::takeInserted(std::string_view table, std::int64_t rowid) {
  if (!inserted_ || inserted_->rowid != rowid || inserted_->table != table) return std::nullopt;
  Params values = std::move(inserted_->values);
  inserted_.reset();
  return values;
}

std::optional<std::vector<std::int64_t>> Connection::rowsChangedSince(std::string_view table,
                                                                      std::uint64_t since) const {
  // since equal to forgottenUpTo_ is still answerable: every later change is in the log.
  if (since < forgottenUpTo_) return std::nullopt;
  std::vector<std::int64_t> rowids;
  // Walks from the newest change back and stops at the first one not after since; a row changed
  // twice appears twice.
  for (auto it = changes_.rbegin(); it != changes_.rend() && it->sequence > since; ++it)
    if (it->table == table) rowids.push_back(it->rowid);
  return rowids;
}

Connection::~Connection() {
  // Statements are finalized first; otherwise close_v2 would leave the connection open until they
  // were.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

void Connection::fail(int code, std::string_view sql, int stepErrno) const {
  std::string message = sqlite3_errmsg(db_);
  // SQLite says "disk I/O error" for a write the file-size limit or a quota
  // refused: the system's reason makes the line say what happened. SQLite does
  // not always keep it; the errno its failing step left is taken only when it
  // says there is no room.
  int systemError = 0;
  // Masked to the primary code, as extended codes are on.
  if ((code & 0xff) == SQLITE_IOERR) {
    systemError = sqlite3_system_errno(db_);
    // The step's errno is used only when SQLite kept none and it says no space.
    if (systemError == 0 && foundation::isNoSpaceError(stepErrno)) systemError = stepErrno;
  }
  if (systemError != 0) message += " (" + std::string(std::strerror(systemError)) + ")";
  // A full disk or quota is thrown with Trace::none, other errors with Trace::record.
  const bool noSpace = (code & 0xff) == SQLITE_FULL || foundation::isNoSpaceError(systemError);
  throw SqliteException(code, message, std::string(sql),
                        noSpace ? SqliteException::Trace::none : SqliteException::Trace::record);
}

sqlite3_stmt* Connection::prepare(std::string_view sql) {
  // Cached by exact text, so the same SQL spelled differently is prepared again.
  auto it = statements_.find(std::string(sql));
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) fail(rc, sql);
  // SQL that is empty or only a comment prepares with SQLITE_OK but no statement.
  if (stmt == nullptr) throw SqliteException(SQLITE_MISUSE, "Empty statement", std::string(sql));
  statements_.emplace(std::string(sql), stmt);
  return stmt;
}

void Connection::bind(sqlite3_stmt* stmt, const Params& params, std::string_view sql) {
  // The count must match exactly; a mismatch throws before anything is bound.
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
    throw SqliteException(SQLITE_RANGE,
                          "Expected " + std::to_string(sqlite3_bind_parameter_count(stmt)) +
                              " parameters, got " + std::to_string(params.size()),
                          std::string(sql));
  for (std::size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1.
    const int index = static_cast<int>(i) + 1;
    int rc = SQLITE_OK;
    const Value& v = params[i];
    if (std::holds_alternative<std::nullptr_t>(v)) {
      rc = sqlite3_bind_null(stmt, index);
    } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
      rc = sqlite3_bind_int64(stmt, index, *n);
    } else if (const auto* d = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(stmt, index, *d);
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      // SQLITE_STATIC: SQLite keeps the pointer without copying, so params must stay alive until
      // the statement is reset.
      rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
    } else if (const auto* b = std::get_if<foundation::Bytes>(&v)) {
      rc = sqlite3_bind_blob64(stmt, index, b->data(), b->size(), SQLITE_STATIC);
    }
    if (rc != SQLITE_OK) fail(rc, sql);
  }
}

void Connection::forEachRow(std::string_view sql, const Params& params,
                            const std::function<void(const RowView&)>& onRow) {
  sqlite3_stmt* stmt = prepare(sql);
  // Recorded before stepping so keepInserted can tell how many changes this statement made.
  statementStart_ = changeSequence_;
  // Declared before bind, so a failing bind still resets the statement and clears its bindings.
  StatementReset reset{stmt};
  bind(stmt, params, sql);
  RowView row(stmt);
  for (;;) {
    // Cleared so an errno left from earlier is not taken as the step's.
    errno = 0;
    const int rc = sqlite3_step(stmt);
    const int stepErrno = errno;
    if (rc == SQLITE_DONE) return;
    if (rc != SQLITE_ROW) fail(rc, sql, stepErrno);
    // For execute onRow is empty: the rows are still stepped through, then discarded.
    if (onRow) onRow(row);
  }
}

void Connection::execute(std::string_view sql, const Params& params) {
  forEachRow(sql, params, nullptr);
}

std::vector<Row> Connection::query(std::string_view sql, const Params& params) {
  std::vector<Row> rows;
  std::shared_ptr<std::vector<std::string>> names;
  forEachRow(sql, params, [&](const RowView& r) {
    // Names are read once, from the first row, and shared by every row; no rows leave them unread.
    if (!names) {
      names = std::make_shared<std::vector<std::string>>();
      for (int i = 0; i < r.columnCount(); ++i) names->push_back(r.columnName(i));
    }
    Row row{names, {}};
    row.values.reserve(names->size());
    for (int i = 0; i < r.columnCount(); ++i) row.values.push_back(r.get(i));
    rows.push_back(std::move(row));
  });
  return rows;
}

std::optional<std::int64_t> Connection::queryInt(std::string_view sql, const Params& params) {
  std::optional<std::int64_t> out;
  bool first = true;
  forEachRow(sql, params, [&](const RowView& r) {
    // Later rows are ignored but the statement still runs to its end.
    if (!first) return;
    first = false;
    out = r.getOptionalInt(0);
  });
  return out;
}

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool Connection::checkpoint(const char* database) {
  // No busy wait while checkpointing, so readers of another process are not waited for; the
  // timeout is restored afterwards.
  sqlite3_busy_timeout(db_, 0);
  const int rc =
      sqlite3_wal_checkpoint_v2(db_, database, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Returns false when SQLite reports busy, for example when a reader kept the -wal file from
  // being emptied.
  return rc == SQLITE_OK;
}

int Connection::userVersion() {
  // No row reads as version 0.
  return static_cast<int>(queryInt("PRAGMA user_version;").value_or(0));
}

void Connection::setUserVersion(int version) {
  // PRAGMA takes no bound parameters; the value is a checked integer, not outside text.
  execute("PRAGMA user_version = " + std::to_string(version) + ";");
}

}  // namespace platform::sqlite
