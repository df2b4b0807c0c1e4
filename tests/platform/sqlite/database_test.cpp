/*
 * Checks the SQLite layer: Database, which runs read, write and transaction jobs on a worker
 * thread over one lazily opened Connection, and Connection itself. DatabaseOptions supplies a path
 * callback, a schema version with its migrate step, and callbacks for file trouble and for damaged
 * files kept aside. Watches re-run their query on the worker after writes to the tables they name
 * and deliver results on the UI thread, and holdNotifications defers those re-runs. Most tests use
 * :memory:; the ones about opening, damage, modes, the -wal file or lack of room use real files.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "foundation/async/event_loop.h"
#include "platform/sqlite/database.h"
#include "platform/sqlite/sqlite_exception.h"
#include "tests/support/file_modes.h"
#include "tests/support/no_access.h"
#include "tests/support/no_room.h"
#include "tests/support/task_outcome.h"
#include "tests/support/temp_dir.h"

using namespace platform::sqlite;
using foundation::runUntilDone;

namespace {

// Version 1 makes notes and other when migrating from 0; other lets a write be shown not to re-run
// watches on notes.
DatabaseOptions notesOptions(const std::string& path) {
  DatabaseOptions o;
  o.path = [path]() { return path; };
  o.schemaVersion = 1;
  // The target version is not read, as there is only one step.
  o.migrate = [](Connection& c, int from, int) {
    if (from == 0) {
      c.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL);");
      c.execute("CREATE TABLE other (x INTEGER);");
    }
  };
  return o;
}

QCoro::Task<void> addNote(Database& db, std::string body) {
  // The table list names what this write touches, which decides the watches it re-runs.
  auto t = db.write({"notes"}, [body](Connection& c) {
    c.execute("INSERT INTO notes (body) VALUES (?);", {body});
  });
  co_await std::move(t);
}

std::vector<std::string> allNotes(Connection& c) {
  std::vector<std::string> out;
  c.forEachRow("SELECT body FROM notes ORDER BY id;", {},
               [&](const RowView& r) { out.push_back(r.getText(0)); });
  return out;
}

// Waits on the worker queue: everything queued before has run and posted.
void settle(Database& db) {
  // A trivial read queued last returns only after every earlier job has run; flushEvents then
  // delivers what they posted to the UI thread.
  runUntilDone(db.read([](Connection&) { return 0; }));
  foundation::flushEvents();
}

}  // namespace

TEST(SqliteDatabase, OpensLazilyWithWalAndNormalSyncAndCreatesFolders) {
  test_support::TempDir dir;
  const std::string path = dir.file("a/b/db.sqlite");
  Database db(notesOptions(path));
  foundation::flushEvents();
  EXPECT_FALSE(std::filesystem::exists(path)) << "nothing opens before the first job";

  auto pragmas = runUntilDone(db.read([](Connection& c) {
    std::string mode;
    c.forEachRow("PRAGMA journal_mode;", {}, [&](const RowView& r) { mode = r.getText(0); });
    return std::make_pair(mode, *c.queryInt("PRAGMA synchronous;"));
  }));
  EXPECT_EQ(pragmas.first, "wal");
  EXPECT_EQ(pragmas.second, 1) << "NORMAL";
  EXPECT_TRUE(std::filesystem::exists(path));
  // userVersion 1 shows the migration ran and recorded the schema version.
  EXPECT_EQ(runUntilDone(db.read([](Connection& c) { return c.userVersion(); })), 1);
}

TEST(SqliteDatabase, OpeningWaitsOutAnotherProcessReadingTheFile) {
  // A reader of the file as it is (not yet in WAL mode) blocks the switch for a moment; the
  // opening must not fail for it, as a failed opening stays failed.
  test_support::TempDir dir;
  const std::string path = dir.file("db.sqlite");
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &reader), SQLITE_OK);
  // The open read transaction on a file not yet in WAL mode keeps the switch to WAL waiting until
  // the thread commits after 200 ms.
  ASSERT_EQ(sqlite3_exec(reader, "CREATE TABLE t (x); BEGIN; SELECT * FROM t;", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  std::thread release([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
  });
  Database db(notesOptions(path));
  std::string failure;
  // The error is caught and checked only after the thread is joined and the reader closed, so a
  // failure still cleans up.
  try {
    runUntilDone(addNote(db, "written once the reader is done"));
  } catch (const std::exception& e) {
    failure = e.what();
  }
  release.join();
  sqlite3_close(reader);
  ASSERT_EQ(failure, "");
  EXPECT_EQ(runUntilDone(db.read(allNotes)),
            std::vector<std::string>{"written once the reader is done"});
}

TEST(SqliteDatabase, AFailedMigrationRollsBackAndIsTriedAgainAtTheNextUse) {
  test_support::TempDir dir;
  const std::string path = dir.file("db.sqlite");
  int attempts = 0;
  bool broken = true;
  DatabaseOptions o;
  o.path = [path]() { return path; };
  o.schemaVersion = 2;
  // Every attempt creates table half and then throws while broken is true; only a rollback lets
  // the next attempt create it again.
  o.migrate = [&attempts, &broken](Connection& c, int, int) {
    ++attempts;
    c.execute("CREATE TABLE half (x INTEGER);");
    if (broken) throw SqliteException(1, "boom");
  };
  Database db(o);
  for (int i = 0; i < 2; ++i) {
    // Both reads fail with the migration's error, and each retries the opening, giving two
    // attempts.
    auto error = test_support::errorOf(db.read([](Connection& c) {
      return *c.queryInt("SELECT COUNT(*) FROM sqlite_master WHERE name = 'half';");
    }));
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("boom"), std::string::npos) << *error;
  }
  EXPECT_EQ(attempts, 2) << "each use tries the opening again";
  broken = false;
  // With broken cleared the third attempt succeeds, leaving version 2 and exactly one table half.
  EXPECT_EQ(runUntilDone(db.read([](Connection& c) {
              return std::make_pair(c.userVersion(), *c.queryInt("SELECT COUNT(*) FROM "
                                                                 "sqlite_master WHERE name = "
                                                                 "'half';"));
            })),
            std::make_pair(2, std::int64_t{1}))
      << "the failed steps left nothing behind; the one that worked is kept";
  EXPECT_EQ(attempts, 3);
}

namespace {

// What the worker told about the file, in order (it tells on its own thread).
struct Told {
  // onTrouble and onKeptAside run on the worker thread, so every access goes through this mutex.
  std::mutex mutex;
  std::vector<std::optional<FileTrouble>> troubles;
  std::vector<std::pair<std::string, std::string>> keptAside;

  void attach(DatabaseOptions& o) {
    // A nullopt report means the file works again; a value describes the failure.
    o.onTrouble = [this](const std::optional<FileTrouble>& t) {
      std::lock_guard lock(mutex);
      troubles.push_back(t);
    };
    o.onKeptAside = [this](const std::string& keptAs, const std::string& why) {
      std::lock_guard lock(mutex);
      keptAside.emplace_back(keptAs, why);
    };
  }
  // nullopt both when nothing was reported and when the latest report said the file works.
  std::optional<FileTrouble> last() {
    std::lock_guard lock(mutex);
    return troubles.empty() ? std::nullopt : troubles.back();
  }
};

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A database of a few hundred rows, folded into its file and closed.
std::string filledDatabase(const std::string& path) {
  {
    // 300 rows of 1000 bytes span many pages, so halving the file or cutting it to its first page
    // leaves an incomplete database.
    Connection c(path);
    c.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL);");
    c.execute("CREATE TABLE other (x INTEGER);");
    c.execute("PRAGMA user_version = 1;");
    for (int i = 0; i < 300; ++i)
      c.execute("INSERT INTO notes (body) VALUES (?);", {std::string(1000, char('a' + i % 26))});
  }
  return bytesOf(path);
}

}  // namespace

// A file that is no database, or fails its integrity check, is kept aside (never over an earlier
// copy) and a new one is made, so the history goes on being saved.
TEST(SqliteDatabase, ADamagedFileIsKeptAsideAndANewOneMade) {
  test_support::TempDir dir;
  const std::string path = dir.file("db.sqlite");
  const std::string sound = filledDatabase(path);
  struct Case {
    const char* name;
    std::string bytes;
    const char* keptAs;
  };
  // The same path is damaged three times, so the kept copies take .damaged, .damaged.2 and
  // .damaged.3 in turn.
  const Case cases[] = {
      {"garbage", std::string(8192, 'g'), "db.sqlite.damaged"},
      {"truncated in the middle", sound.substr(0, sound.size() / 2), "db.sqlite.damaged.2"},
      {"truncated to its first page", sound.substr(0, 4096), "db.sqlite.damaged.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path, c.bytes);
    // A stale -wal file beside the damaged one must not be carried into the new database.
    writeBytes(path + "-wal", "an old -wal file");
    Told told;
    DatabaseOptions o = notesOptions(path);
    told.attach(o);
    Database db(o);
    runUntilDone(addNote(db, "kept from now on"));
    EXPECT_EQ(runUntilDone(db.read(allNotes)), std::vector<std::string>{"kept from now on"});
    ASSERT_EQ(told.keptAside.size(), 1u);
    EXPECT_EQ(told.keptAside[0].first, dir.file(c.keptAs));
    EXPECT_EQ(bytesOf(dir.file(c.keptAs)), c.bytes) << "the damaged file is kept as it was";
    EXPECT_EQ(bytesOf(path + "-wal").find("an old -wal file"), std::string::npos)
        << "the new file does not take the old -wal file";
    EXPECT_EQ(told.last(), std::nullopt) << "the new file works";
  }
}

// A file that cannot be opened for another reason is no damage: it is left as it is, the user's
// error is told, and every use tries again until one works; the watches then run again.
TEST(SqliteDatabase, AFileThatCannotBeOpenedIsLeftAndTriedAgainAtTheNextUse) {
  test_support::TempDir dir;
  const std::string path = dir.file("db.sqlite");
  const std::string sound = filledDatabase(path);
  Told told;
  DatabaseOptions o = notesOptions(path);
  told.attach(o);
  Database db(o);
  std::vector<std::size_t> counts;
  std::vector<std::string> errors;
  std::optional<test_support::NoAccess> noAccess;
  // Access stays removed until reset, so opening fails with Permission denied, which is not
  // treated as damage.
  noAccess.emplace(dir.path(), path);
  // Attached before the failures, the watch hears of the failed opening as one error and receives
  // no value.
  auto sub = db.watch({"notes"}, [](Connection& c) { return allNotes(c).size(); })
                 .listen([&](const std::size_t& n) { counts.push_back(n); },
                         [&](std::exception_ptr e) { errors.push_back(foundation::errorText(e)); });
  for (int i = 0; i < 2; ++i) {
    // Each failing write tries the opening again.
    auto error = test_support::errorOf(addNote(db, "lost"));
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("Permission denied"), std::string::npos) << *error;
  }
  foundation::flushEvents();
  noAccess.reset();
  EXPECT_EQ(bytesOf(path), sound) << "left as it was";
  EXPECT_TRUE(told.keptAside.empty());
  ASSERT_TRUE(told.last());
  EXPECT_TRUE(told.last()->opening);
  EXPECT_EQ(told.last()->reason, "Permission denied");
  EXPECT_EQ(errors.size(), 1u) << "the watch heard of the failed opening";
  EXPECT_TRUE(counts.empty());

  // With access back this write opens the file, and the watch re-runs and counts the 300 old rows
  // plus saved again, 301.
  runUntilDone(addNote(db, "saved again"));
  settle(db);
  EXPECT_EQ(told.last(), std::nullopt) << "it works again";
  ASSERT_FALSE(counts.empty()) << "the watch runs again once the file opens";
  EXPECT_EQ(counts.back(), 301u);
}

TEST(SqliteDatabase, ParametersAreBoundNotPasted) {
  Database db(notesOptions(":memory:"));
  // Pasted into the SQL, this would close the string and drop the table; bound, it is stored and
  // read back unchanged.
  const std::string tricky = "x'); DROP TABLE notes; --";
  runUntilDone(addNote(db, tricky));
  EXPECT_EQ(runUntilDone(db.read(allNotes)), std::vector<std::string>{tricky});
}

TEST(SqliteDatabase, TransactionIsAllOrNothing) {
  Database db(notesOptions(":memory:"));
  auto t = db.transaction({"notes"}, [](Connection& c) {
    c.execute("INSERT INTO notes (body) VALUES (?);", {std::string("one")});
    c.execute("INSERT INTO notes (body) VALUES (NULL);");  // NOT NULL fails
  });
  // The first insert is undone with the failing second one, so notes stays empty.
  auto error = test_support::errorOf(std::move(t));
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("NOT NULL"), std::string::npos) << *error;
  EXPECT_TRUE(runUntilDone(db.read(allNotes)).empty());
  EXPECT_EQ(runUntilDone(db.transaction({"notes"},
                                        [](Connection& c) {
                                          c.execute("INSERT INTO notes (body) VALUES ('two');");
                                          // A transaction can return a value; changes counts the
                                          // rows of the last statement, here 1.
                                          return c.changes();
                                        })),
            1);
}

TEST(SqliteDatabase, WatchRerunsOnlyForItsTablesAndSharesOneQuery) {
  Database db(notesOptions(":memory:"));
  int runs = 0;
  auto stream = db.watch({"notes"}, [&runs](Connection& c) {
    ++runs;  // read on the worker; the test reads it only after settle()
    return allNotes(c);
  });
  std::vector<std::vector<std::string>> a, b;
  bool onUiThread = true;
  auto subA = stream.listen([&](const std::vector<std::string>& v) {
    // Becomes false if any delivery runs off the UI thread.
    onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
    a.push_back(v);
  });
  settle(db);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_TRUE(a[0].empty());

  auto subB = stream.listen([&](const std::vector<std::string>& v) { b.push_back(v); });
  foundation::flushEvents();
  ASSERT_EQ(b.size(), 1u) << "a later listener gets the held result";
  // runs stays 1, so the later listener got the held result rather than a fresh query.
  EXPECT_EQ(runs, 1);

  runUntilDone(addNote(db, "hello"));
  settle(db);
  EXPECT_EQ(a.back(), std::vector<std::string>{"hello"});
  EXPECT_EQ(b.back(), std::vector<std::string>{"hello"});
  EXPECT_EQ(runs, 2);

  runUntilDone(
      db.write({"other"}, [](Connection& c) { c.execute("INSERT INTO other VALUES (1);"); }));
  settle(db);
  EXPECT_EQ(a.size(), 2u) << "a write to another table does not re-run the query";
  EXPECT_TRUE(onUiThread);

  subA.cancel();
  subB.cancel();
  runUntilDone(addNote(db, "unseen"));
  settle(db);
  EXPECT_EQ(runs, 2) << "no listener, no re-run";

  std::vector<std::vector<std::string>> c;
  auto subC = stream.listen([&](const std::vector<std::string>& v) { c.push_back(v); });
  settle(db);
  // Cancelling every listener dropped the held result, so the new listener gets a fresh run with
  // both notes.
  ASSERT_EQ(c.size(), 1u) << "no stale result held over from before";
  EXPECT_EQ(c[0], (std::vector<std::string>{"hello", "unseen"}));
}

TEST(SqliteDatabase, WatchReportsQueryErrorsAndKeepsGoing) {
  Database db(notesOptions(":memory:"));
  auto stream = db.watch({"notes"}, [](Connection& c) {
    auto notes = allNotes(c);
    // Throws only while exactly one note exists, so the next write must bring the watch back and
    // deliver 2.
    if (notes.size() == 1) throw SqliteException(1, "bad row");
    return notes.size();
  });
  std::vector<std::size_t> values;
  std::vector<std::string> errors;
  auto sub =
      stream.listen([&](const std::size_t& n) { values.push_back(n); },
                    [&](std::exception_ptr e) { errors.push_back(foundation::errorText(e)); });
  settle(db);
  runUntilDone(addNote(db, "one"));
  settle(db);
  runUntilDone(addNote(db, "two"));
  settle(db);
  // 0 and 2 arrive with one error between them, so an error does not end the stream.
  EXPECT_EQ(values, (std::vector<std::size_t>{0, 2}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bad row"), std::string::npos);
}

TEST(SqliteDatabase, HeldNotificationsRerunOnceAfterwards) {
  Database db(notesOptions(":memory:"));
  std::vector<std::size_t> sizes;
  auto sub = db.watch({"notes"}, [](Connection& c) {
                 return allNotes(c).size();
               }).listen([&](const std::size_t& n) { sizes.push_back(n); });
  settle(db);
  {
    // The hold lasts to the end of this block; neither write re-runs the watch before then.
    auto hold = db.holdNotifications();
    runUntilDone(addNote(db, "one"));
    settle(db);
    runUntilDone(addNote(db, "two"));
    settle(db);
    EXPECT_EQ(sizes, std::vector<std::size_t>{0}) << "nothing re-runs while held";
  }
  settle(db);
  // The two held writes cause one re-run after release, which delivers 2.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 2}));
  runUntilDone(
      db.write({"other"}, [](Connection& c) { c.execute("INSERT INTO other VALUES (1);"); }));
  { auto hold = db.holdNotifications(); }
  settle(db);
  EXPECT_EQ(sizes.size(), 2u) << "a hold with no write to the tables re-runs nothing";
}

// A watch that stops early for the jobs waiting behind it delivers nothing for that run and runs
// again after them; within a hold it waits for the release, so no list between two writes of one
// hold is delivered.
TEST(SqliteDatabase, AWatchThatYieldsRunsAgainAfterTheWaitingJobs) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "within a hold" : "without a hold");
    Database db(notesOptions(":memory:"));
    std::promise<void> gate;
    // Keeps the worker busy until the watch and a write wait behind it.
    auto busy = db.read([opened = gate.get_future().share()](Connection&) {
      opened.wait();
      return 0;
    });
    NotificationHold hold;
    // The hold is filled only in the held case; release runs in both before settle.
    if (held) hold = db.holdNotifications();
    std::atomic<int> yields{0};
    std::vector<std::vector<std::string>> lists;
    auto sub = db.watch({"notes"}, [&yields](Connection& c) {
                   // The first run finds the write waiting and yields once; every later run reads
                   // the notes.
                   if (c.jobsWaiting() && yields == 0) {
                     ++yields;
                     throw YieldToJobs{};
                   }
                   return allNotes(c);
                 }).listen([&](const std::vector<std::string>& v) { lists.push_back(v); });
    auto one = addNote(db, "one");
    gate.set_value();
    runUntilDone(std::move(busy));
    runUntilDone(std::move(one));
    // The yielded run was queued behind "one" only: without a hold it runs before "two".
    runUntilDone(addNote(db, "two"));
    hold.release();
    settle(db);
    EXPECT_EQ(yields, 1);
    // Held, the yielded run waits for release and sees both notes; without a hold it runs after
    // one and again after two.
    if (held) {
      EXPECT_EQ(lists, (std::vector<std::vector<std::string>>{{"one", "two"}}));
    } else {
      EXPECT_EQ(lists, (std::vector<std::vector<std::string>>{{"one"}, {"one", "two"}}));
    }
  }
}

// The values of an insert are kept for the row it added, once: not for a statement that changed
// another row too or updated one, and no longer once that row changes again.
TEST(SqliteConnection, KeepsTheValuesOfAOneRowInsertUntilTheRowChanges) {
  Connection c(":memory:");
  c.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL UNIQUE);");
  const auto insert = [&](const std::string& body) {
    const Params values{body};
    c.execute("INSERT INTO notes (body) VALUES (?) ON CONFLICT(body) DO UPDATE SET id = id;",
              values);
    // The ON CONFLICT clause turns a repeated body into an update of the existing row, which
    // keepInserted must not count as an insert.
    c.keepInserted("notes", values);
  };
  const auto keptBody = [&](std::int64_t rowid) -> std::optional<std::string> {
    auto kept = c.takeInserted("notes", rowid);
    if (!kept) return std::nullopt;
    return std::get<std::string>(kept->at(0));
  };
  insert("one");
  EXPECT_EQ(c.takeInserted("other", 1), std::nullopt) << "another table";
  EXPECT_EQ(c.takeInserted("notes", 2), std::nullopt) << "another row";
  EXPECT_EQ(keptBody(1), "one");
  EXPECT_EQ(keptBody(1), std::nullopt) << "handed over once";

  insert("one");
  // The second insert of one only updated row 1, so nothing was kept.
  EXPECT_EQ(keptBody(1), std::nullopt) << "an update of the row is no insert";

  insert("two");
  // Row 2 changes after its insert, which drops the values kept for it.
  c.execute("UPDATE notes SET body = 'changed' WHERE id = 2;");
  EXPECT_EQ(keptBody(2), std::nullopt) << "the row changed after its insert";

  // One statement adds rows 3 and 4, so keeping values after it keeps nothing for row 4.
  c.execute("INSERT INTO notes (body) VALUES ('x'), ('y');");
  c.keepInserted("notes", {std::string("y")});
  EXPECT_EQ(keptBody(4), std::nullopt) << "a statement that added two rows";

  insert("three");
  // dropInserted forgets row 5's values before they are taken.
  c.dropInserted();
  EXPECT_EQ(keptBody(5), std::nullopt);
}

// A commit large enough for SQLite's automatic checkpoint: a connection of its own checkpoints
// before the commit returns; a database's worker first re-runs the watches of the commit, then
// empties the -wal file.
TEST(SqliteDatabase, ALargeCommitIsCheckpointedAfterTheWatchesRerun) {
  test_support::TempDir dir;
  // 6 << 20 is 6,291,456 bytes, about 1536 pages of 4 KB.
  const std::string large(6 << 20, 'x');  // past 1000 pages of 4 KB
  const auto walBytes = [](const std::string& db) {
    std::error_code error;
    const auto size = std::filesystem::file_size(db + "-wal", error);
    // A missing -wal file counts as 0 bytes.
    return error ? std::uintmax_t{0} : size;
  };
  {
    const std::string path = dir.file("alone.sqlite");
    Connection c(path);
    c.execute("PRAGMA journal_mode=WAL;");
    c.execute("CREATE TABLE notes (body TEXT NOT NULL);");
    c.execute("INSERT INTO notes VALUES (?);", {large});
    EXPECT_EQ(walBytes(path), 0u) << "checkpointed within the commit";
  }
  const std::string path = dir.file("worker.sqlite");
  Database db(notesOptions(path));
  std::vector<std::uintmax_t> walSeen;  // by each run of the watch, on the worker
  auto sub = db.watch({"notes"}, [&](Connection& c) {
                 // walSeen is written on the worker and read only after settle has drained it.
                 walSeen.push_back(walBytes(path));
                 return allNotes(c).size();
               }).listen([](const std::size_t&) {});
  settle(db);
  runUntilDone(addNote(db, large));
  settle(db);
  ASSERT_EQ(walSeen.size(), 2u);
  // The second run saw the note still in the -wal file, which was then larger than the note
  // itself.
  EXPECT_GT(walSeen[1], large.size()) << "the re-run came before the checkpoint";
  EXPECT_EQ(walBytes(path), 0u) << "then the -wal file was emptied";
}

// The change log a cache of query results relies on: every changed rowid,
// the emptying of a whole table included, and an answer of "everything" once
// the log no longer reaches back.
TEST(SqliteConnection, LogsTheRowsEachWriteChanges) {
  test_support::TempDir dir;
  Connection c(dir.file("log.sqlite"));
  c.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL);");
  c.execute("CREATE TABLE other (x INTEGER);");
  const auto start = c.changeSequence();
  c.execute("INSERT INTO notes (id, body) VALUES (1, 'a'), (2, 'b'), (3, 'c');");
  c.execute("INSERT INTO other (x) VALUES (9);");
  const auto afterInserts = c.changeSequence();
  c.execute("UPDATE notes SET body = 'B' WHERE id = 2;");
  auto sorted = [](std::optional<std::vector<std::int64_t>> rowids) {
    EXPECT_TRUE(rowids.has_value());
    auto v = rowids.value_or(std::vector<std::int64_t>{});
    std::sort(v.begin(), v.end());
    return v;
  };
  // start precedes the inserts and the update, so row 2 appears twice, once per change, and the
  // insert into other is not listed under notes.
  EXPECT_EQ(sorted(c.rowsChangedSince("notes", start)), (std::vector<std::int64_t>{1, 2, 2, 3}));
  EXPECT_EQ(sorted(c.rowsChangedSince("notes", afterInserts)), (std::vector<std::int64_t>{2}));
  // No change to other since afterInserts gives an empty list, not nullopt.
  EXPECT_EQ(sorted(c.rowsChangedSince("other", afterInserts)), std::vector<std::int64_t>{});

  const auto beforeClear = c.changeSequence();
  c.execute("DELETE FROM notes;");  // no WHERE: still reported row by row
  EXPECT_EQ(sorted(c.rowsChangedSince("notes", beforeClear)), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(c.queryInt("SELECT COUNT(*) FROM notes;"), 0);

  const auto beforeMany = c.changeSequence();
  // 5000 inserts into other overrun what the log keeps, so asking about notes from before them
  // gives nullopt, meaning everything may have changed.
  c.execute(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
      "INSERT INTO other (x) SELECT i FROM n;");
  EXPECT_EQ(c.rowsChangedSince("notes", beforeMany), std::nullopt) << "the log has moved on";
}

TEST(SqliteDatabase, TheFilesAreTheUsersOnlyWhateverTheUmask) {
  test_support::TempDir dir;
  // Under umask 022 new files would be 0644 and folders 0755, so 0600 and 0700 must be set by the
  // code.
  test_support::UmaskScope umask(022);
  {
    SCOPED_TRACE("a new database: its folders, the file, -wal and -shm");
    const std::string path = dir.file("a/b/db.sqlite");
    Database db(notesOptions(path));
    runUntilDone(addNote(db, "x"));
    for (const char* folder : {"a", "a/b"})
      EXPECT_EQ(test_support::modeOf(dir.file(folder)), 0700u);
    for (const char* suffix : {"", "-wal", "-shm"})
      EXPECT_EQ(test_support::modeOf(path + suffix), 0600u) << suffix;
  }
  {
    SCOPED_TRACE("files an older version left open to others are tightened when opened");
    const std::string path = dir.file("old.sqlite");
    {
      // Umask 0 lets the older connection create its files open to others.
      test_support::UmaskScope open(0);
      Connection old(path);
      old.execute("PRAGMA journal_mode=WAL;");
      old.execute("CREATE TABLE t (x INTEGER);");
      old.execute("INSERT INTO t VALUES (1);");
      Database db(notesOptions(path));
      // All three files are set to 0644 before the Database first opens them.
      for (const char* suffix : {"", "-wal", "-shm"}) ::chmod((path + suffix).c_str(), 0644);
      EXPECT_EQ(
          runUntilDone(db.read([](Connection& c) { return *c.queryInt("SELECT x FROM t;"); })), 1);
      for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(test_support::modeOf(path + suffix), 0600u) << suffix;
    }
  }
}

// A write that finds no room fails alone and says so in one line (no stack
// trace); what was stored stays, and writes work again once there is room.
void expectWritesFailCleanly(const std::string& path, const std::function<void()>& makeRoom,
                             const std::function<void()>& takeRoom) {
  Database db(notesOptions(path));
  runUntilDone(addNote(db, "kept"));
  takeRoom();
  // 256 KiB is four times the 64 KiB file size limit used below, so the write cannot fit.
  const std::string large(256 * 1024, 'n');  // needs room the file does not have yet
  try {
    runUntilDone(addNote(db, large));
    ADD_FAILURE() << "the write went through";
  } catch (const SqliteException& e) {
    // A write cut short is "full"; one that starts past the limit is an I/O
    // error that names the system's reason.
    const std::string text = e.what();
    EXPECT_TRUE(text.find("database or disk is full") != std::string::npos ||
                text.find("File too large") != std::string::npos)
        << text;
    EXPECT_TRUE(e.stackTrace().empty()) << "no stack trace for a disk without room";
  }
  // The failed write changed nothing, so only kept remains.
  EXPECT_EQ(runUntilDone(db.read(allNotes)), std::vector<std::string>{"kept"});
  makeRoom();
  runUntilDone(addNote(db, "after"));
  EXPECT_EQ(runUntilDone(db.read(allNotes)), (std::vector<std::string>{"kept", "after"}));
}

TEST(SqliteDatabase, OnAFullDiskAWriteFailsAloneAndWritesResumeWithRoom) {
  test_support::FullDisk disk;
  if (!disk.available()) GTEST_SKIP() << disk.whyUnavailable();
  expectWritesFailCleanly(
      disk.file("db.sqlite"), [&] { disk.makeRoom(); }, [&] { disk.fill(); });
}

TEST(SqliteDatabase, PastTheFileSizeLimitAWriteFailsAloneAndWritesResumeWithRoom) {
  test_support::TempDir dir;
  std::optional<test_support::FileSizeLimit> limit;
  // The 64 KiB limit is set only through takeRoom, after kept is written, and lifted again through
  // makeRoom.
  expectWritesFailCleanly(
      dir.file("db.sqlite"), [&] { limit.reset(); }, [&] { limit.emplace(64 * 1024); });
}
