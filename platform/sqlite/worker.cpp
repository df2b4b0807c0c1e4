#include "platform/sqlite/worker.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "foundation/async/thread_check.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "platform/paths/private_files.h"
#include "platform/sqlite/sqlite_exception.h"

namespace platform::sqlite::detail {

namespace {
const foundation::Log kLog("storage", "Database");

// Runs body in one transaction: committed when it returns, rolled back when it throws. A read
// takes no write lock (a deferred one): its statements see one state of the file, and they share
// one WAL read lock instead of taking and dropping it per statement (thousands in a live list).
enum class Lock { write, read };
template <typename Body>
void inTransaction(Connection& c, Body&& body, Lock lock = Lock::write) {
  c.execute(lock == Lock::write ? "BEGIN IMMEDIATE;" : "BEGIN DEFERRED;");
  try {
    body();
    c.execute("COMMIT;");
  } catch (...) {
    if (c.inTransaction()) {
      try {
        c.execute("ROLLBACK;");
      } catch (...) {
        // The first error is the one worth passing on.
      }
    }
    throw;
  }
}

// The database and its companions are the user's only, whatever the umask:
// SQLite gives the -wal, -shm and -journal files it creates the mode of the
// database file, so that file is made 0600 before SQLite opens it, and files
// an older version left open to others are tightened.
void preparePrivateFiles(const std::string& path) {
  const std::filesystem::path file(path);
  try {
    if (file.has_parent_path()) platform::makePrivateFolders(file.parent_path().string());
  } catch (const platform::PrivateFileError& e) {
    throw SqliteException(SQLITE_CANTOPEN, e.message(), "", SqliteException::Trace::record,
                          e.message());
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    const std::string why = std::strerror(errno);
    throw SqliteException(SQLITE_CANTOPEN, "Cannot open " + path + ": " + why, "",
                          SqliteException::Trace::record, why);
  }
  ::close(fd);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) platform::makeUserOnly(path + suffix);
}

// Damage, not a passing trouble: the file's bytes are no (sound) database.
bool isDamage(int code) {
  return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT;
}

// A failure for the file's sake (rather than the statement's): worth telling the user.
bool isFileTrouble(int code) {
  switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return true;
    default:
      return false;
  }
}

std::string reasonOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const SqliteException& e) {
    return e.reason();
  } catch (const foundation::Exception& e) {
    return e.message();
  } catch (...) {
    return foundation::errorText(error);
  }
}

// The file's checks read every page once (PRAGMA quick_check).
void checkIntegrity(Connection& c) {
  std::string verdict;
  c.forEachRow("PRAGMA quick_check;", {}, [&](const RowView& r) {
    if (verdict.empty()) verdict = r.getText(0);
  });
  if (verdict != "ok")
    throw SqliteException(SQLITE_CORRUPT, "failed its integrity check: " + verdict, "",
                          SqliteException::Trace::record, "failed its integrity check");
}

// What is left of the damaged file's -wal and -journal files goes aside with it (closing the
// failed connection may have folded or dropped them already), so that the new file does not
// take them up; the -shm file is only an index of the -wal file.
std::string keepAside(const std::string& path) {
  std::string keptAs;
  try {
    keptAs = platform::moveAsideDamaged(path);
  } catch (const platform::PrivateFileError& e) {
    throw SqliteException(SQLITE_CANTOPEN, e.message(), "", SqliteException::Trace::record,
                          e.message());
  }
  for (const char* suffix : {"-wal", "-journal"})
    ::renameat2(AT_FDCWD, (path + suffix).c_str(), AT_FDCWD, (keptAs + suffix).c_str(),
                RENAME_NOREPLACE);
  ::unlink((path + "-shm").c_str());
  return keptAs;
}

std::string fileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}
}  // namespace

struct Worker::Impl {
  struct Watch {
    Tables tables;
    std::function<void(Connection&)> run;
    std::function<void(std::exception_ptr)> onError;
    bool rerunQueued = false;
  };

  DatabaseOptions options;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::atomic<std::size_t> queued{0};  // queue.size(), read without the lock
  bool stopping = false;
  std::thread thread;

  // Touched on the worker thread only.
  std::unique_ptr<Connection> connection;
  bool closed = false;
  bool failedBefore = false;  // an opening failed: the next that works runs the watches again
  std::optional<std::optional<FileTrouble>> told;  // what onTrouble heard last
  std::string fileName = "the database";
  std::map<std::uint64_t, Watch> watches;
  std::uint64_t nextWatchId = 1;  // handed out under mutex
  int holdDepth = 0;
  Tables heldTables;

  explicit Impl(DatabaseOptions o) : options(std::move(o)) {
    thread = std::thread([this]() { loop(); });
  }

  void enqueue(std::function<void()> job) {
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
      queue.push_back(std::move(job));
      queued.store(queue.size(), std::memory_order_relaxed);
    }
    wake.notify_one();
  }

  void loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this]() { return stopping || !queue.empty(); });
        if (stopping) return;
        job = std::move(queue.front());
        queue.pop_front();
        queued.store(queue.size(), std::memory_order_relaxed);
      }
      job();
    }
  }

  // Opens at the first use. A file that is no database, or fails its integrity check, is kept
  // aside and a new one made; an opening that fails for another reason (no permission, an I/O
  // error, no room) leaves the file and is tried again at the next use, and once one works the
  // watches run again.
  Connection* open() {
    foundation::assertOnThread(thread.get_id(), "sqlite::Worker::open");
    if (closed) throw SqliteException(SQLITE_MISUSE, "the database is closed", "");
    if (connection) return connection.get();
    try {
      const std::string path = options.path ? options.path() : std::string(":memory:");
      fileName = fileNameOf(path);
      connection = openOrReplace(path);
    } catch (...) {
      failedBefore = true;
      tell(FileTrouble{true, reasonOf(std::current_exception())});
      throw;
    }
    tell(std::nullopt);
    if (failedBefore) {
      failedBefore = false;
      Tables all;
      for (const auto& [id, w] : watches) all.insert(all.end(), w.tables.begin(), w.tables.end());
      notify(all);
    }
    return connection.get();
  }

  std::unique_ptr<Connection> openFile(const std::string& path) {
    const bool onDisk = path != ":memory:";
    if (onDisk) preparePrivateFiles(path);
    auto c = std::make_unique<Connection>(path);
    c->execute("PRAGMA journal_mode=WAL;");
    c->execute("PRAGMA synchronous=NORMAL;");
    // What a deletion frees is zeroed, so deleted content leaves no readable bytes behind.
    c->execute("PRAGMA secure_delete=ON;");
    if (onDisk) checkIntegrity(*c);
    migrate(*c);
    c->setJobsWaiting([this] { return queued.load(std::memory_order_relaxed) > 0; });
    // A commit of megabytes would copy them all again into the database before its watches
    // re-run (and the list shows it): the checkpoint is queued behind those re-runs.
    c->deferCheckpoints();
    return c;
  }

  std::unique_ptr<Connection> openOrReplace(const std::string& path) {
    std::string why;
    try {
      return openFile(path);
    } catch (const SqliteException& e) {
      if (!isDamage(e.code()) || path == ":memory:") throw;
      why = e.reason();
    }
    const std::string keptAs = keepAside(path);
    kLog.warning(fileNameOf(path) + " is damaged (" + why + "): kept aside as " + keptAs +
                 ", a new one is made");
    if (options.onKeptAside) options.onKeptAside(keptAs, why);
    return openFile(path);
  }

  // Says when whether the file can be used changed.
  void tell(const std::optional<FileTrouble>& trouble) {
    if (told && *told == trouble) return;
    const bool first = !told;
    told = trouble;
    if (trouble)
      kLog.warning(fileName + (trouble->opening ? " cannot be opened: " : " cannot be written: ") +
                   trouble->reason + "; it is tried again at the next use");
    else if (!first)
      kLog.info(fileName + " can be used again");
    if (options.onTrouble) options.onTrouble(trouble);
  }

  void migrate(Connection& c) {
    const int from = c.userVersion();
    const int to = options.schemaVersion;
    if (from == to && !options.prepare) return;
    inTransaction(c, [&] {
      if (from != to) {
        if (options.migrate) options.migrate(c, from, to);
        c.setUserVersion(to);
      }
      if (options.prepare) options.prepare(c);
    });
  }

  static bool touches(const Watch& w, const Tables& tables) {
    return std::any_of(tables.begin(), tables.end(), [&w](const std::string& t) {
      return std::find(w.tables.begin(), w.tables.end(), t) != w.tables.end();
    });
  }

  // Watches of these tables re-run when the hold is released.
  void holdBack(const Tables& tables) {
    for (const auto& t : tables)
      if (std::find(heldTables.begin(), heldTables.end(), t) == heldTables.end())
        heldTables.push_back(t);
  }

  void notify(const Tables& tables) {
    if (holdDepth > 0) {
      holdBack(tables);
      return;
    }
    for (auto& [id, w] : watches) {
      if (w.rerunQueued || !touches(w, tables)) continue;
      w.rerunQueued = true;
      // Queued behind the writes already waiting, so one re-run sees them all.
      const std::uint64_t watchId = id;
      enqueue([this, watchId]() { rerun(watchId); });
    }
  }

  void rerun(std::uint64_t id) {
    auto it = watches.find(id);
    if (it == watches.end() || closed) return;
    it->second.rerunQueued = false;
    Connection* c = nullptr;
    try {
      c = open();
    } catch (...) {
      if (it->second.onError) it->second.onError(std::current_exception());
      return;
    }
    try {
      inTransaction(
          *c, [&] { it->second.run(*c); }, Lock::read);
    } catch (const YieldToJobs&) {
      // It goes on after the jobs waiting now. Within a hold it waits for the release, as a
      // write's re-run does: a list between two writes of one hold is never delivered.
      if (holdDepth > 0) {
        holdBack(it->second.tables);
      } else {
        it->second.rerunQueued = true;
        enqueue([this, id]() { rerun(id); });
      }
    } catch (...) {
      // The run reports its own errors; only the transaction's end can fail here.
      if (it->second.onError) it->second.onError(std::current_exception());
    }
  }

  void checkpointDue() {
    if (connection && !closed) connection->checkpoint();
  }

  // After a write on an open connection: whether the file takes writes. A file found damaged
  // now is opened again at the next use, which checks it and keeps it aside.
  void noteOutcome(const std::exception_ptr& error) {
    int code = SQLITE_OK;
    if (error) {
      try {
        std::rethrow_exception(error);
      } catch (const SqliteException& e) {
        code = e.code();
      } catch (...) {
        return;
      }
    }
    if (code == SQLITE_OK) return tell(std::nullopt);
    if (!isFileTrouble(code)) return;
    tell(FileTrouble{false, reasonOf(error)});
    if (isDamage(code)) {
      connection.reset();
      failedBefore = true;
    }
  }

  void runJob(JobKind kind, const Tables& tables, const std::function<void(Connection&)>& body,
              const std::function<void(std::exception_ptr)>& done) {
    std::exception_ptr error;
    bool changed = false;
    try {
      Connection& c = *open();
      // Values kept by an insert before are for the re-runs that came right after it.
      c.dropInserted();
      if (kind == JobKind::transaction) {
        inTransaction(c, [&] { body(c); });
        changed = true;
      } else if (kind == JobKind::read) {
        inTransaction(
            c, [&] { body(c); }, Lock::read);
      } else {
        // Autocommit statements that ran before a failure stay written.
        changed = kind == JobKind::write;
        body(c);
      }
    } catch (...) {
      error = std::current_exception();
    }
    if (error && connection) connection->dropInserted();  // the row may not be there
    if (kind != JobKind::read && connection) noteOutcome(error);
    // Re-runs are queued before the caller hears back, so anything it submits
    // next sees their results first.
    if (changed && !tables.empty()) notify(tables);
    if (connection && connection->takeDueCheckpoint()) enqueue([this]() { checkpointDue(); });
    done(error);
  }
};

Worker::Worker(DatabaseOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Worker::~Worker() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->wake.notify_one();
  if (impl_->thread.get_id() == std::this_thread::get_id()) {
    // Dropped by a job of its own: the loop ends after that job returns.
    impl_->thread.detach();
    impl_.release();  // the detached loop still reads it; left for process end
    return;
  }
  impl_->thread.join();
}

void Worker::submit(JobKind kind, Tables tables, std::function<void(Connection&)> body,
                    std::function<void(std::exception_ptr)> done) {
  Impl* impl = impl_.get();
  impl->enqueue([impl, kind, tables = std::move(tables), body = std::move(body),
                 done = std::move(done)]() { impl->runJob(kind, tables, body, done); });
}

std::uint64_t Worker::addWatch(Tables tables, std::function<void(Connection&)> run,
                               std::function<void(std::exception_ptr)> onError) {
  Impl* impl = impl_.get();
  std::uint64_t id = 0;
  {
    std::lock_guard lock(impl->mutex);
    id = impl->nextWatchId++;
  }
  impl->enqueue([impl, id, tables = std::move(tables), run = std::move(run),
                 onError = std::move(onError)]() mutable {
    impl->watches[id] = Impl::Watch{std::move(tables), std::move(run), std::move(onError), false};
    impl->rerun(id);
  });
  return id;
}

void Worker::holdNotifications() {
  Impl* impl = impl_.get();
  impl->enqueue([impl]() { ++impl->holdDepth; });
}

void Worker::releaseNotifications() {
  Impl* impl = impl_.get();
  impl->enqueue([impl]() {
    if (impl->holdDepth == 0 || --impl->holdDepth > 0) return;
    Tables held = std::move(impl->heldTables);
    impl->heldTables.clear();
    // Run at once: jobs queued after the release must see the new results first.
    std::vector<std::uint64_t> hits;
    for (const auto& [id, w] : impl->watches)
      if (impl->touches(w, held)) hits.push_back(id);
    for (auto id : hits) impl->rerun(id);
  });
}

std::shared_future<void> Worker::close() {
  Impl* impl = impl_.get();
  auto done = std::make_shared<std::promise<void>>();
  std::shared_future<void> closed = done->get_future().share();
  impl->enqueue([impl, done]() {
    impl->closed = true;
    impl->connection.reset();
    done->set_value();
  });
  return closed;
}

void Worker::removeWatch(std::uint64_t id) {
  Impl* impl = impl_.get();
  impl->enqueue([impl, id]() { impl->watches.erase(id); });
}

}  // namespace platform::sqlite::detail
