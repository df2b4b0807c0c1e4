// The real program with 10,000 items in its history, on the display it is given (Xvfb +
// openbox + trayer, for example); each run gets a throwaway HOME.
// - start-up until the window, the clipboard watcher and the tray are up ("Start-up complete"),
//   the hotkey until the window is mapped, and the resident memory after start;
// - the same with the history size set to 10,000, also restarted over the snapshot of the run
//   before, with the time until the first copy is in the database;
// - 200 copies on that history: resident memory after them, bytes written to disk per copy
//   (write_bytes of /proc/<pid>/io, all threads), write() bytes per copy (wchar: files and
//   sockets), the UI thread's CPU time per copy (also less what it does idle), the state store's
//   file at the end, and whether the quit leaves a -wal file;
// - resident memory before, during and after three 20 MB texts in a 30-item history.
// Copies are made with xclip, spaced like a user's (each waits for the one before to be stored
// and for the program to go quiet).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sqlite3.h>

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include "bench/bench_support.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"

namespace {

using Clock = std::chrono::steady_clock;

QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

double secondsSince(Clock::time_point begin) {
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

bool windowMapped() {
  QProcess p;
  p.start("xdotool", {"search", "--onlyvisible", "--classname", "tarvolt"});
  p.waitForFinished();
  for (const QString& id : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
    if (id.trimmed().isEmpty()) continue;
    QProcess info;
    info.start("xwininfo", {"-id", id.trimmed()});
    info.waitForFinished();
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    if (text.contains("Width: 800") && text.contains("IsViewable")) return true;
  }
  return false;
}

bool copyText(const QByteArray& text) {
  QProcess xclip;
  xclip.start("xclip", {"-selection", "clipboard", "-i"});
  if (!xclip.waitForStarted(10000)) return false;
  xclip.write(text);
  xclip.closeWriteChannel();
  // xclip takes the selection, then leaves a child behind that serves it.
  return xclip.waitForFinished(10000) && xclip.exitCode() == 0;
}

// A text of about 1 KB that starts with its tag.
QByteArray copyOf(const std::string& tag) {
  return QByteArray::fromStdString(tag + " " + bench::itemText(0).substr(20));
}

// One number of /proc/<pid>/io.
long long ioField(long pid, const std::string& field) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(io, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
  return 0;
}

// The CPU time of the process's main (UI) thread in milliseconds.
double uiThreadMs(long pid) {
  std::ifstream s("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  s >> ns;
  return double(ns) / 1e6;
}

// The CPU time of all threads of the process in milliseconds.
double processCpuMs(long pid) {
  std::ifstream s("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(s)), std::istreambuf_iterator<char>());
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Until the program has used no CPU for a while (its writes and snapshots done).
void waitUntilQuiet(long pid, int quietMs = 300, int timeoutMs = 5000) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  double last = processCpuMs(pid);
  auto since = Clock::now();
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double now = processCpuMs(pid);
    if (now != last) {
      last = now;
      since = Clock::now();
    } else if (Clock::now() - since >= std::chrono::milliseconds(quietMs)) {
      return;
    }
  }
}

// A look into the program's history database (read-write: a read-only connection cannot open
// a WAL file without its -shm).
class History {
 public:
  explicit History(QString file) : file_(std::move(file)) {}
  ~History() { sqlite3_close(db_); }
  // Whether the newest live item starts with the tag.
  bool newestStartsWith(const std::string& tag) {
    if (!db_ && QFile::exists(file_) &&
        sqlite3_open_v2(file_.toStdString().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
    if (!db_) return false;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_,
                       "SELECT substr(content, 1, ?) FROM clipboard_item_entries WHERE deleted_at "
                       "IS NULL ORDER BY created_at DESC, rowid DESC LIMIT 1",
                       -1, &s, nullptr);
    sqlite3_bind_int(s, 1, int(tag.size()));
    bool found = false;
    if (sqlite3_step(s) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      found = text && tag == text;
    }
    sqlite3_finalize(s);
    return found;
  }

 private:
  QString file_;
  sqlite3* db_ = nullptr;
};

// One run of the program in its own folders, which a template may fill first.
class Run {
 public:
  explicit Run(const QString& templateData = {}) {
    for (const char* d : {"data", "config", "cache", "runtime", "home"})
      QDir(dir_.path()).mkpath(d);
    QFile::setPermissions(dir_.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!templateData.isEmpty()) {
      QDir().mkpath(dataFolder());
      QProcess::execute("cp", {"-a", templateData + "/.", dataFolder()});
    }
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir_.filePath("home"));
    env.insert("XDG_DATA_HOME", dir_.filePath("data"));
    env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
    env.insert("XDG_CACHE_HOME", dir_.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", dir_.filePath("runtime"));
    env.insert("TARVOLT_LOG_FILE", log());
    process_.setProcessEnvironment(env);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
  }
  ~Run() { stop(); }
  bool start() {
    started_ = Clock::now();
    process_.start(TARVOLT_PATH, QStringList{});
    return process_.waitForStarted(10000);
  }
  bool startedUp() {
    return waitFor([&] { return readAll(log()).contains("Start-up complete"); });
  }
  Clock::time_point startedAt() const { return started_; }
  QString log() const { return dir_.filePath("tarvolt.log"); }
  QString dataFolder() const { return dir_.filePath("data/Tarvolt"); }
  QString dataFile(const QString& name) const { return dataFolder() + "/" + name; }
  qint64 pid() const { return process_.processId(); }
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(10000);
  }
  // Copies the text and waits until it is the newest item of the history.
  bool copyAndWait(const std::string& tag, History& history, const QByteArray& text) {
    if (!copyText(text)) return false;
    return waitFor([&] { return history.newestStartsWith(tag); });
  }
  // Right after start-up: a copy made before the watcher is up is missed, so this copies
  // again (the tag and a number) until one is stored.
  bool copyUntilStored(const std::string& tag, History& history) {
    for (int k = 0; k < 150; ++k) {
      if (!copyText(copyOf(tag + "." + std::to_string(k)))) return false;
      if (waitFor([&] { return history.newestStartsWith(tag + "."); }, 200)) return true;
    }
    return false;
  }

 private:
  QTemporaryDir dir_;
  QProcess process_;
  Clock::time_point started_;
};

struct Fill {
  int items = 10000;
  int textBytes = 20;  // "history item number N" when 20, else texts of about that size
  int cap = 0;         // the history size set for the anonymous user; 0: the default
};

// A data folder whose history holds the items, made once per fill.
// Why the last template could not be made.
std::string& templateFailure() {
  static std::string why = "the program did not start (no display?)";
  return why;
}

QString templateWith(const Fill& fill, QTemporaryDir& holder) {
  Run first;
  if (!first.start() || !first.startedUp()) {
    templateFailure() = "a fresh profile's start-up did not complete";
    return {};
  }
  {
    // Once a copy is stored, both databases have their tables and the new user's settings.
    History history(first.dataFile("clipboard_db.sqlite"));
    if (!first.copyUntilStored("template", history)) {
      templateFailure() = "no copy was stored in a fresh profile";
      return {};
    }
  }
  first.stop();
  QProcess::execute("cp", {"-a", first.dataFolder(), holder.path()});
  const QString folder = holder.path() + "/Tarvolt";
  sqlite3* db = nullptr;
  sqlite3_open((folder + "/clipboard_db.sqlite").toStdString().c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO clipboard_item_entries (id, content, content_hash, user_id, type, "
      "created_at, updated_at, last_used_at) VALUES (?, ?, ?, 'anonymous', 'text', ?, ?, ?)",
      -1, &insert, nullptr);
  // The column holds whole seconds, the newest a minute ago.
  const long long newest = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count() -
                           60;
  for (int i = 0; i < fill.items; ++i) {
    const std::string id = "bench-" + std::to_string(i);
    const std::string text =
        fill.textBytes == 20 ? "history item number " + std::to_string(i) : bench::itemText(i);
    const long long created = newest - i;
    sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 4, created);
    sqlite3_bind_int64(insert, 5, created);
    sqlite3_bind_int64(insert, 6, created);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (fill.cap > 0) {
    sqlite3* settings = nullptr;
    sqlite3_open((folder + "/settings_db.sqlite").toStdString().c_str(), &settings);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(settings, "UPDATE user_settings_entries SET max_history_items = ?", -1,
                       &update, nullptr);
    sqlite3_bind_int(update, 1, fill.cap);
    sqlite3_step(update);
    sqlite3_finalize(update);
    sqlite3_close(settings);
  }
  return folder;
}

QString templateWithItems() {
  static QTemporaryDir holder;
  static const QString folder = templateWith(Fill{}, holder);
  return folder;
}

// 10,000 items of about 1 KB with the history size set to 10,000.
QString templateWithCappedItems() {
  static QTemporaryDir holder;
  static const QString folder = templateWith(Fill{10000, 1000, 10000}, holder);
  return folder;
}

// The same after one run has captured a copy and quit: its state store holds that run's
// snapshot.
QString templateAfterOneRun() {
  static QTemporaryDir holder;
  static const QString folder = [] {
    const QString data = templateWithCappedItems();
    if (data.isEmpty()) return QString();
    Run run(data);
    if (!run.start() || !run.startedUp()) {
      templateFailure() = "the start-up over 10,000 items did not complete";
      return QString();
    }
    History history(run.dataFile("clipboard_db.sqlite"));
    if (!run.copyUntilStored("previous run", history)) {
      templateFailure() = "no copy was stored over 10,000 items";
      return QString();
    }
    waitUntilQuiet(run.pid());
    run.stop();
    QProcess::execute("cp", {"-a", run.dataFolder(), holder.path()});
    return holder.path() + "/Tarvolt";
  }();
  return folder;
}

void BM_StartUpWith10kItems(benchmark::State& state) {
  const QString data = templateWithItems();
  if (data.isEmpty()) return state.SkipWithError(templateFailure().c_str());
  long rss = 0;
  for (auto _ : state) {
    Run run(data);
    const auto begin = Clock::now();
    if (!run.start() || !run.startedUp()) return state.SkipWithError("start-up did not complete");
    state.SetIterationTime(secondsSince(begin));
    waitFor(windowMapped, 5000);
    rss = bench::residentKb(run.pid());
  }
  state.counters["rss_MiB"] = double(rss) / 1024.0;
}
BENCHMARK(BM_StartUpWith10kItems)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Start-up with all 10,000 items live (history size 10,000); first_copy_s is the time from the
// launch until a copy made at "Start-up complete" is stored. Argument 1: over the snapshot the
// run before left in the state store.
void BM_StartUpWith10kLiveItems(benchmark::State& state) {
  const QString data = state.range(0) ? templateAfterOneRun() : templateWithCappedItems();
  if (data.isEmpty()) return state.SkipWithError(templateFailure().c_str());
  double firstCopy = 0;
  long rss = 0;
  int n = 0;
  for (auto _ : state) {
    Run run(data);
    History history(run.dataFile("clipboard_db.sqlite"));
    if (!run.start() || !run.startedUp()) return state.SkipWithError("start-up did not complete");
    state.SetIterationTime(secondsSince(run.startedAt()));
    if (!run.copyUntilStored("first copy " + std::to_string(n++), history))
      return state.SkipWithError("the copy was not captured");
    firstCopy += secondsSince(run.startedAt());
    waitUntilQuiet(run.pid());
    rss = bench::residentKb(run.pid());
  }
  state.counters["first_copy_s"] =
      benchmark::Counter(firstCopy, benchmark::Counter::kAvgIterations);
  state.counters["rss_MiB"] = double(rss) / 1024.0;
}
BENCHMARK(BM_StartUpWith10kLiveItems)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// 200 copies on the history of 10,000 live items, after a restart over the last snapshot; the
// time is from a copy until it is in the database. Argument 0: the window hidden, as while
// copying in other programs; 1: the window shown all along.
void BM_200CopiesWith10kLiveItems(benchmark::State& state) {
  const QString data = templateAfterOneRun();
  if (data.isEmpty()) return state.SkipWithError(templateFailure().c_str());
  constexpr int kCopies = 200;
  for (auto _ : state) {
    Run run(data);
    auto history = std::make_unique<History>(run.dataFile("clipboard_db.sqlite"));
    if (!run.start() || !run.startedUp()) return state.SkipWithError("start-up did not complete");
    if (!run.copyUntilStored("warm-up", *history))
      return state.SkipWithError("the copy was not captured");
    if (!waitFor(windowMapped)) return state.SkipWithError("the window was not shown");
    if (state.range(0) == 0) {
      QProcess::execute("xdotool", {"key", "super+shift+l"});
      if (!waitFor([] { return !windowMapped(); }))
        return state.SkipWithError("the hotkey did not hide the window");
    }
    waitUntilQuiet(run.pid());
    const long pid = run.pid();
    // What the UI thread does with nothing copied (a shown window's text cursor blinks), so the
    // captures' own share can be told apart.
    const double idleFrom = uiThreadMs(pid);
    const auto idleBegin = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double idlePerSecond = (uiThreadMs(pid) - idleFrom) / secondsSince(idleBegin);
    const long rssStart = bench::residentKb(pid);
    const long long written = ioField(pid, "write_bytes");
    const long long wchar = ioField(pid, "wchar");
    const double ui = uiThreadMs(pid);
    const auto loopBegin = Clock::now();
    double stored = 0;
    for (int i = 0; i < kCopies; ++i) {
      const std::string tag = "copy " + std::to_string(i) + " of the run";
      const auto begin = Clock::now();
      if (!run.copyAndWait(tag, *history, copyOf(tag)))
        return state.SkipWithError("a copy was not captured");
      stored += secondsSince(begin);
      waitUntilQuiet(pid, 150);
    }
    const double uiLoop = uiThreadMs(pid) - ui;
    const double loopSeconds = secondsSince(loopBegin);
    // The time from a copy until it is in the database.
    state.SetIterationTime(stored / kCopies);
    // Until the last writes (a snapshot follows 2 s after the last change) are done.
    waitUntilQuiet(pid, 3000, 20000);
    state.counters["rss_start_MiB"] = double(rssStart) / 1024.0;
    state.counters["rss_after_MiB"] = double(bench::residentKb(pid)) / 1024.0;
    state.counters["disk_kB_per_copy"] =
        double(ioField(pid, "write_bytes") - written) / 1000.0 / kCopies;
    state.counters["wchar_kB_per_copy"] = double(ioField(pid, "wchar") - wchar) / 1000.0 / kCopies;
    state.counters["ui_ms_per_copy"] = (uiThreadMs(pid) - ui) / kCopies;
    state.counters["ui_idle_ms_per_s"] = idlePerSecond;
    // The copies' loop less what the UI thread would have done idle in that time.
    state.counters["ui_ms_per_capture"] = (uiLoop - idlePerSecond * loopSeconds) / kCopies;
    state.counters["hive_MB"] = double(QFileInfo(run.dataFile("hydrated_box.hive")).size()) / 1e6;
    history.reset();  // the last connection to close removes the -wal file
    run.stop();
    state.counters["wal_left"] = double(QFile::exists(run.dataFile("clipboard_db.sqlite-wal")) +
                                        QFile::exists(run.dataFile("settings_db.sqlite-wal")));
  }
}
BENCHMARK(BM_200CopiesWith10kLiveItems)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// Three texts of 20 MB copied into the default 30-item history, then 30 short copies push them
// out: resident memory before them, after them, and once they have left.
void BM_ThreeLargeTextsLeaveHistory(benchmark::State& state) {
  for (auto _ : state) {
    Run run;
    History history(run.dataFile("clipboard_db.sqlite"));
    if (!run.start() || !run.startedUp()) return state.SkipWithError("start-up did not complete");
    const long pid = run.pid();
    if (!run.copyUntilStored("short", history)) return state.SkipWithError("no copy was captured");
    for (int i = 0; i < 30; ++i) {
      const std::string tag = "short " + std::to_string(i);
      if (!run.copyAndWait(tag, history, copyOf(tag)))
        return state.SkipWithError("a copy was not captured");
    }
    waitUntilQuiet(pid, 1000);
    const long before = bench::residentKb(pid);
    long peak = before;
    for (int i = 0; i < 3; ++i) {
      const std::string tag = "large " + std::to_string(i);
      QByteArray text = QByteArray::fromStdString(tag + " ");
      while (text.size() < 20 * 1000 * 1000) text += "twenty megabytes of plain words. ";
      if (!run.copyAndWait(tag, history, text))
        return state.SkipWithError("a large copy was not captured");
      waitUntilQuiet(pid, 1000, 60000);
      peak = std::max(peak, bench::residentKb(pid));
    }
    const long during = bench::residentKb(pid);
    for (int i = 0; i < 30; ++i) {
      const std::string tag = "short again " + std::to_string(i);
      if (!run.copyAndWait(tag, history, copyOf(tag)))
        return state.SkipWithError("a copy was not captured");
    }
    // Freed memory goes back once the snapshot that held the texts is replaced.
    std::this_thread::sleep_for(corvane::ClipboardCubit::kFreedMemoryDelay);
    waitUntilQuiet(pid, 2000, 60000);
    state.counters["rss_before_MiB"] = double(before) / 1024.0;
    state.counters["rss_peak_MiB"] = double(peak) / 1024.0;
    state.counters["rss_during_MiB"] = double(during) / 1024.0;
    state.counters["rss_after_MiB"] = double(bench::residentKb(pid)) / 1024.0;
  }
}
BENCHMARK(BM_ThreeLargeTextsLeaveHistory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HotkeyToWindowShown(benchmark::State& state) {
  const QString data = templateWithItems();
  if (data.isEmpty()) return state.SkipWithError(templateFailure().c_str());
  Run run(data);
  if (!run.start() || !run.startedUp() || !waitFor(windowMapped))
    return state.SkipWithError("the window was not shown");
  for (auto _ : state) {
    // Hide, then time the press that shows it again.
    QProcess::execute("xdotool", {"key", "super+shift+l"});
    waitFor([] { return !windowMapped(); }, 5000);
    const auto begin = Clock::now();
    QProcess::execute("xdotool", {"key", "super+shift+l"});
    if (!waitFor(windowMapped, 5000)) return state.SkipWithError("the hotkey did not show it");
    state.SetIterationTime(secondsSince(begin));
  }
}
BENCHMARK(BM_HotkeyToWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
