// The real program with 10,000 items in its history: start-up until the window, the clipboard
// watcher and the tray are up ("Start-up complete"), the hotkey until the window is mapped, and
// the resident memory after start. Needs an X display with a window manager and a tray (for
// example Xvfb + openbox + trayer); each run gets a throwaway HOME.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sqlite3.h>

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include "bench/bench_support.h"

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

// One run of the program in its own folders, which a template may fill first.
class Run {
 public:
  explicit Run(const QString& templateData = {}) {
    for (const char* d : {"data", "config", "cache", "runtime", "home"})
      QDir(dir_.path()).mkpath(d);
    QFile::setPermissions(dir_.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!templateData.isEmpty())
      QProcess::execute("cp", {"-a", templateData + "/.", dir_.filePath("data")});
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir_.filePath("home"));
    env.insert("XDG_DATA_HOME", dir_.filePath("data"));
    env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
    env.insert("XDG_CACHE_HOME", dir_.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", dir_.filePath("runtime"));
    env.insert("TARVOLT_LOG_FILE", log());
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    process_.setProcessEnvironment(env);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
  }
  ~Run() {
    process_.terminate();
    process_.waitForFinished(10000);
  }
  bool start() {
    process_.start(TARVOLT_PATH, QStringList{});
    return process_.waitForStarted(10000);
  }
  bool startedUp() {
    return waitFor([&] { return readAll(log()).contains("Start-up complete"); });
  }
  QString log() const { return dir_.filePath("tarvolt.log"); }
  QString dataFolder() const { return dir_.filePath("data/Tarvolt"); }
  qint64 pid() const { return process_.processId(); }
  void stop() {
    process_.terminate();
    process_.waitForFinished(10000);
  }

 private:
  QTemporaryDir dir_;
  QProcess process_;
};

// A data folder whose history holds 10,000 items, made once.
QString templateWithItems() {
  static QTemporaryDir holder;
  static bool made = false;
  if (made) return holder.path() + "/Tarvolt";
  Run first;
  if (!first.start() || !first.startedUp()) return {};
  first.stop();
  QProcess::execute("cp", {"-a", first.dataFolder(), holder.path()});
  sqlite3* db = nullptr;
  sqlite3_open((holder.path() + "/Tarvolt/clipboard_db.sqlite").toStdString().c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO clipboard_item_entries (id, content, content_hash, user_id, type, "
      "created_at, updated_at) VALUES (?, ?, ?, 'anonymous', 'text', ?, ?)",
      -1, &insert, nullptr);
  const long long now = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  for (int i = 0; i < 10000; ++i) {
    const std::string id = "bench-" + std::to_string(i);
    const std::string text = "history item number " + std::to_string(i);
    sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 4, now - i * 1000);
    sqlite3_bind_int64(insert, 5, now - i * 1000);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  made = true;
  return holder.path() + "/Tarvolt";
}

void BM_StartUpWith10kItems(benchmark::State& state) {
  const QString data = templateWithItems();
  if (data.isEmpty()) return state.SkipWithError("the program did not start (no display?)");
  long rss = 0;
  for (auto _ : state) {
    Run run(data);
    const auto begin = Clock::now();
    if (!run.start() || !run.startedUp()) return state.SkipWithError("start-up did not complete");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    waitFor(windowMapped, 5000);
    rss = bench::residentKb(run.pid());
  }
  state.counters["rss_MiB"] = double(rss) / 1024.0;
}
BENCHMARK(BM_StartUpWith10kItems)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HotkeyToWindowShown(benchmark::State& state) {
  const QString data = templateWithItems();
  if (data.isEmpty()) return state.SkipWithError("the program did not start (no display?)");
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
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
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
