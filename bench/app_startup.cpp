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
// - resident memory before, during and after three 20 MB texts in a 30-item history;
// - with a 20 MB text and a 20 MB PNG among the first 100 items: bytes written per small copy,
//   the size of the "ClipboardCubit" snapshot as written, what the program does idle after them,
//   and the quit (SIGTERM) with them;
// - the time from the end of a 20 MB text's transfer until it is in the database and on screen;
// - the quit by SIGTERM and by SIGINT right after a change, with those two large items;
// - resident memory before, while and after the details of a 4000 x 3000 PNG are shown;
// - peak resident memory with a greyscale PNG of 20000 x 20000 (390 KB) copied while the window
//   is shown, and at a start with four of them in the history, the window shown.
// Copies are made with xclip, spaced like a user's (each waits for the one before to be stored
// and for the program to go quiet).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sqlite3.h>
#include <xcb/xcb.h>

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include "bench/bench_support.h"
#include "corvane/core/storage/box_file.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "tests/support/test_images.h"

namespace {

using Clock = std::chrono::steady_clock;

QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000,
             std::chrono::microseconds every = std::chrono::microseconds(500)) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(every);
  }
  return false;
}

double secondsSince(Clock::time_point begin) {
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

std::uint32_t shownWindow();

bool windowMapped() { return shownWindow() != 0; }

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

// Copies the file's bytes as the MIME type (an image as "image/png").
// The child xclip leaves behind to serve the selection gets none of this program's output
// streams: it outlives the run, and a pipe reading the run's output would never end.
bool copyFile(const QString& path, const QString& mime) {
  QProcess xclip;
  xclip.setStandardOutputFile(QProcess::nullDevice());
  xclip.setStandardErrorFile(QProcess::nullDevice());
  xclip.start("xclip", {"-selection", "clipboard", "-t", mime, "-i", path});
  return xclip.waitForFinished(60000) && xclip.exitCode() == 0;
}

// A text of about `bytes` that starts with its tag.
QByteArray largeText(const std::string& tag, int bytes) {
  QByteArray text = QByteArray::fromStdString(tag + " ");
  text.reserve(bytes + 64);
  while (text.size() < bytes) text += "twenty megabytes of plain words. ";
  return text;
}

// A PNG of noise with 6 bits a channel (about 2.25 bytes a pixel once compressed), made once
// per size in a folder of the run of this program.
QString noisePng(int width, int height) {
  static QTemporaryDir folder;
  const QString path = folder.filePath(QString("noise-%1x%2.png").arg(width).arg(height));
  if (QFile::exists(path)) return path;
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = 0xff000000u | (random.generate() & 0x3f3f3fu);
  }
  return image.save(path, "PNG") ? path : QString();
}

// The "ClipboardCubit" frames of the state store's file, as they are on disk.
struct Snapshots {
  std::size_t frames = 0;
  std::size_t newestBytes = 0;  // the newest frame's length: the last write of the snapshot
  std::size_t largestBytes = 0;
  foundation::Json newest;  // its value
};

Snapshots snapshotsIn(const QString& hive) {
  Snapshots out;
  QFile f(hive);
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QByteArray data = f.readAll();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
  std::size_t offset = 0;
  for (;;) {
    corvane::BoxFile::ReadResult frame;
    try {
      frame = corvane::BoxFile::readFrame(bytes, std::size_t(data.size()), offset);
    } catch (...) {
      break;
    }
    if (frame.status != corvane::BoxFile::Status::frame) break;
    if (frame.frame->key == corvane::BoxKey::text("ClipboardCubit") && frame.frame->value) {
      ++out.frames;
      out.newestBytes = frame.frame->length;
      out.largestBytes = std::max<std::size_t>(out.largestBytes, frame.frame->length);
      out.newest = frame.frame->value->toJson();
    }
    offset += frame.frame->length;
  }
  return out;
}

// Whether the snapshot's list starts with an item whose content starts with the tag.
bool snapshotStartsWith(const Snapshots& snapshots, const std::string& tag) {
  const auto& items = snapshots.newest.is_object()
                          ? snapshots.newest.value("clipboardItems", foundation::Json())
                          : foundation::Json();
  if (!items.is_array() || items.empty() || !items[0].contains("content")) return false;
  const auto& content = items[0]["content"];
  return content.is_string() && content.get_ref<const std::string&>().rfind(tag, 0) == 0;
}

// The window's pixels in an area, read from the X server (one round trip).
class WindowPixels {
 public:
  WindowPixels() : c_(xcb_connect(nullptr, nullptr)) {}
  ~WindowPixels() { xcb_disconnect(c_); }
  QByteArray grab(std::uint32_t window, int x, int y, int width, int height) {
    auto cookie = xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(x),
                                std::int16_t(y), std::uint16_t(width), std::uint16_t(height), ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(c_, cookie, nullptr);
    if (!reply) return {};
    QByteArray out(reinterpret_cast<const char*>(xcb_get_image_data(reply)),
                   xcb_get_image_data_length(reply));
    std::free(reply);
    return out;
  }

 private:
  xcb_connection_t* c_;
};

// The list's part of the window: right of the sidebar (whose item count changes too), below the
// search field (whose text cursor blinks).
QByteArray listPixels(WindowPixels& pixels, std::uint32_t window) {
  return pixels.grab(window, 170, 130, 630, 370);
}

// The program's shown window (800 wide), or 0.
std::uint32_t shownWindow() {
  QProcess p;
  p.start("xdotool", {"search", "--onlyvisible", "--classname", "tarvolt"});
  p.waitForFinished();
  for (const QString& id : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
    if (id.trimmed().isEmpty()) continue;
    QProcess info;
    info.start("xwininfo", {"-id", id.trimmed()});
    info.waitForFinished();
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    if (text.contains("Width: 800") && text.contains("IsViewable")) return id.trimmed().toUInt();
  }
  return 0;
}

// The window's absolute position on the screen.
QPoint windowOrigin(std::uint32_t window) {
  QProcess info;
  info.start("xwininfo", {"-id", QString::number(window)});
  info.waitForFinished();
  QPoint at;
  for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
    if (line.contains("Absolute upper-left X:")) at.setX(line.section(':', 1).trimmed().toInt());
    if (line.contains("Absolute upper-left Y:")) at.setY(line.section(':', 1).trimmed().toInt());
  }
  return at;
}

void clickAt(QPoint at) {
  QProcess::execute("xdotool",
                    {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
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
    if (!open()) return false;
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
  // The rowid and type of the newest live item (0 when there is none), without reading its
  // content: a poll of a 20 MB row would read all of it each time.
  std::pair<long long, std::string> newest() {
    if (!open()) return {0, {}};
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_,
                       "SELECT rowid, type FROM clipboard_item_entries WHERE deleted_at IS NULL "
                       "ORDER BY created_at DESC, rowid DESC LIMIT 1",
                       -1, &s, nullptr);
    std::pair<long long, std::string> out{0, {}};
    if (sqlite3_step(s) == SQLITE_ROW) {
      out.first = sqlite3_column_int64(s, 0);
      const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      out.second = type ? type : "";
    }
    sqlite3_finalize(s);
    return out;
  }

 private:
  bool open() {
    if (!db_ && QFile::exists(file_) &&
        sqlite3_open_v2(file_.toStdString().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
    return db_ != nullptr;
  }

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
  // Stops the program and copies its data folder into the holder: the copy, a template for
  // later runs.
  QString keepData(const QTemporaryDir& holder) {
    stop();
    QProcess::execute("cp", {"-a", dataFolder(), holder.path()});
    return holder.path() + "/Tarvolt";
  }
  struct Quit {
    double seconds = -1;  // from the signal until the process has ended; -1: still running
    int status = -1;      // the exit status, or 128 + the signal that ended it
  };
  // Sends the signal and waits for the end.
  Quit quit(int signal) {
    Quit out;
    const auto begin = Clock::now();
    ::kill(pid_t(process_.processId()), signal);
    if (!process_.waitForFinished(20000)) return out;
    out.seconds = secondsSince(begin);
    out.status = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode()
                                                               : 128 + process_.exitCode();
    return out;
  }
  // Copies the file as the MIME type (or the text, when no file is given) and waits until a new
  // item of the type is the newest of the history.
  bool copyLargeAndWait(History& history, const char* type, const QString& file,
                        const QString& mime, const QByteArray& text = {}) {
    const long long before = history.newest().first;
    if (!(file.isEmpty() ? copyText(text) : copyFile(file, mime))) return false;
    return waitFor(
        [&] {
          const auto now = history.newest();
          return now.first != before && now.second == type;
        },
        120000);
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
  const QString folder = first.keepData(holder);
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
    return run.keepData(holder);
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

// ---- large items

constexpr int kLargeBytes = 20 * 1000 * 1000;
// A noise PNG of about 20 MB.
QString png20MB() { return noisePng(3400, 2700); }

// A 20 MB text and a 20 MB PNG among the first 100 items of the 10,000-item history (window
// hidden), then 20 small copies spaced like a user's: bytes written to disk per small copy, the
// snapshot's newest and largest write in the file, then 10 s idle (CPU, bytes written, the
// file's growth) and the quit by SIGTERM (time, status, whether the last snapshot holds the last
// copy).
void BM_SmallCopiesWithLargeItems(benchmark::State& state) {
  const QString data = templateAfterOneRun();
  if (data.isEmpty()) return state.SkipWithError(templateFailure().c_str());
  const QString png = png20MB();
  if (png.isEmpty()) return state.SkipWithError("the PNG could not be made");
  constexpr int kCopies = 20;
  for (auto _ : state) {
    Run run(data);
    History history(run.dataFile("clipboard_db.sqlite"));
    if (!run.start() || !run.startedUp()) return state.SkipWithError("start-up did not complete");
    const long pid = run.pid();
    if (!run.copyUntilStored("warm-up", history))
      return state.SkipWithError("the copy was not captured");
    if (!waitFor(windowMapped)) return state.SkipWithError("the window was not shown");
    QProcess::execute("xdotool", {"key", "super+shift+l"});
    if (!waitFor([] { return !windowMapped(); }))
      return state.SkipWithError("the hotkey did not hide the window");
    if (!run.copyLargeAndWait(history, "text", {}, {}, largeText("large text", kLargeBytes)))
      return state.SkipWithError("the large text was not captured");
    if (!run.copyLargeAndWait(history, "image", png, "image/png"))
      return state.SkipWithError("the large image was not captured");
    waitUntilQuiet(pid, 3000, 120000);
    const long long written = ioField(pid, "write_bytes");
    const auto loopBegin = Clock::now();
    double stored = 0;
    std::string last;
    for (int i = 0; i < kCopies; ++i) {
      last = "small copy " + std::to_string(i) + " after the large ones";
      const auto begin = Clock::now();
      if (!run.copyAndWait(last, history, copyOf(last)))
        return state.SkipWithError("a copy was not captured");
      stored += secondsSince(begin);
      waitUntilQuiet(pid, 150, 10000);
    }
    state.SetIterationTime(stored / kCopies);
    waitUntilQuiet(pid, 3000, 120000);
    state.counters["loop_s"] = secondsSince(loopBegin);
    state.counters["disk_kB_per_copy"] =
        double(ioField(pid, "write_bytes") - written) / 1000.0 / kCopies;
    const QString hive = run.dataFile("hydrated_box.hive");
    const Snapshots after = snapshotsIn(hive);
    state.counters["snapshot_kB"] = double(after.newestBytes) / 1000.0;
    state.counters["snapshot_largest_kB"] = double(after.largestBytes) / 1000.0;
    state.counters["hive_MB"] = double(QFileInfo(hive).size()) / 1e6;
    state.counters["rss_MiB"] = double(bench::residentKb(pid)) / 1024.0;
    // Nothing changes now: the program should do nothing.
    const double cpu = processCpuMs(pid);
    const long long idleWritten = ioField(pid, "write_bytes");
    const qint64 hiveBefore = QFileInfo(hive).size();
    const auto idleBegin = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    state.counters["idle_cpu_ms_per_s"] = (processCpuMs(pid) - cpu) / secondsSince(idleBegin);
    state.counters["idle_disk_kB"] = double(ioField(pid, "write_bytes") - idleWritten) / 1000.0;
    state.counters["idle_hive_growth_MB"] = double(QFileInfo(hive).size() - hiveBefore) / 1e6;
    const Run::Quit quit = run.quit(SIGTERM);
    state.counters["quit_s"] = quit.seconds;
    state.counters["quit_status"] = quit.status;
    state.counters["last_snapshot"] = snapshotStartsWith(snapshotsIn(hive), last);
  }
}
BENCHMARK(BM_SmallCopiesWithLargeItems)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// A fresh profile started and its first small copy stored, with the window its launch shows:
// the window, or why there is none (for SkipWithError).
struct ShownWindow {
  std::uint32_t window = 0;
  const char* failure = nullptr;
};
ShownWindow startWithTheWindowShown(Run& run, History& history) {
  if (!run.start() || !run.startedUp()) return {0, "start-up did not complete"};
  if (!run.copyUntilStored("small", history)) return {0, "no copy was captured"};
  if (!waitFor(windowMapped)) return {0, "the window was not shown"};
  const std::uint32_t window = shownWindow();
  if (!window) return {0, "the window was not found"};
  return {window, nullptr};
}

// A 20 MB text copied with the window shown (a fresh profile): from the end of its transfer
// (xclip serving one request ends then) until it is the newest row of the database
// (to_db_ms) and until the list on screen has changed (to_screen_ms); transfer_ms is from the
// copy until the end of the transfer.
void BM_LargeTextToRow(benchmark::State& state) {
  Run run;
  History history(run.dataFile("clipboard_db.sqlite"));
  const ShownWindow started = startWithTheWindowShown(run, history);
  if (started.failure) return state.SkipWithError(started.failure);
  const long pid = run.pid();
  const std::uint32_t window = started.window;
  WindowPixels pixels;
  auto list = [&] { return listPixels(pixels, window); };
  double toDb = 0, toScreen = 0, transfer = 0;
  int n = 0;
  for (auto _ : state) {
    waitUntilQuiet(pid, 1000, 60000);
    const QByteArray text = largeText("large " + std::to_string(n++), kLargeBytes);
    const QByteArray shown = list();
    const long long before = history.newest().first;
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    const auto begin = Clock::now();
    xclip.start("xclip", {"-quiet", "-loops", "1", "-selection", "clipboard", "-i"});
    if (!xclip.waitForStarted(10000)) return state.SkipWithError("xclip did not start");
    xclip.write(text);
    xclip.closeWriteChannel();
    if (!xclip.waitForFinished(60000)) return state.SkipWithError("the transfer did not end");
    const auto ended = Clock::now();
    transfer += std::chrono::duration<double>(ended - begin).count();
    bool inDb = false, onScreen = false;
    const bool both = waitFor(
        [&] {
          if (!inDb && history.newest().first != before) {
            inDb = true;
            toDb += secondsSince(ended);
          }
          if (!onScreen && list() != shown) {
            onScreen = true;
            toScreen += secondsSince(ended);
          }
          return inDb && onScreen;
        },
        // Looking at the screen costs the X server a copy of the list: not too often.
        60000, std::chrono::milliseconds(4));
    if (!both) return state.SkipWithError("the large text did not show");
    state.SetIterationTime(secondsSince(ended));
  }
  state.counters["to_db_ms"] = 1000 * toDb / n;
  state.counters["to_screen_ms"] = 1000 * toScreen / n;
  state.counters["transfer_ms"] = 1000 * transfer / n;
}
BENCHMARK(BM_LargeTextToRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A 20 MB text and a 20 MB PNG in a fresh profile, then a small copy and at once the signal
// (argument): the time until the process has ended, its status, and whether the snapshot in the
// file holds the small copy first (the drain at quit wrote it).
void BM_QuitWithLargeItems(benchmark::State& state) {
  const QString png = png20MB();
  if (png.isEmpty()) return state.SkipWithError("the PNG could not be made");
  double seconds = 0, worst = 0;
  int failures = 0, written = 0, n = 0;
  for (auto _ : state) {
    Run run;
    History history(run.dataFile("clipboard_db.sqlite"));
    if (!run.start() || !run.startedUp()) return state.SkipWithError("start-up did not complete");
    if (!run.copyUntilStored("small", history)) return state.SkipWithError("no copy was captured");
    if (!run.copyLargeAndWait(history, "text", {}, {}, largeText("large text", kLargeBytes)))
      return state.SkipWithError("the large text was not captured");
    if (!run.copyLargeAndWait(history, "image", png, "image/png"))
      return state.SkipWithError("the large image was not captured");
    waitUntilQuiet(run.pid(), 1000, 120000);
    const std::string last = "the last copy " + std::to_string(n++);
    if (!run.copyAndWait(last, history, copyOf(last)))
      return state.SkipWithError("the copy was not captured");
    const Run::Quit quit = run.quit(int(state.range(0)));
    if (quit.seconds < 0) return state.SkipWithError("the program did not end");
    state.SetIterationTime(quit.seconds);
    seconds += quit.seconds;
    worst = std::max(worst, quit.seconds);
    failures += quit.status != 0;
    written += snapshotStartsWith(snapshotsIn(run.dataFile("hydrated_box.hive")), last);
  }
  state.counters["quit_s"] = seconds / n;
  state.counters["quit_worst_s"] = worst;
  state.counters["nonzero_status"] = failures;
  state.counters["last_snapshot_written"] = written;
}
BENCHMARK(BM_QuitWithLargeItems)
    ->Arg(SIGTERM)
    ->Arg(SIGINT)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// A 4000 x 3000 PNG (about 27 MB) copied into a fresh profile with the window shown: resident
// memory before its details are opened, while they are shown (and the peak until then), and
// after they are closed.
void BM_LargeImageDetails(benchmark::State& state) {
  const QString png = noisePng(4000, 3000);
  if (png.isEmpty()) return state.SkipWithError("the PNG could not be made");
  for (auto _ : state) {
    Run run;
    History history(run.dataFile("clipboard_db.sqlite"));
    if (!run.start() || !run.startedUp()) return state.SkipWithError("start-up did not complete");
    const long pid = run.pid();
    if (!run.copyUntilStored("small", history)) return state.SkipWithError("no copy was captured");
    if (!run.copyLargeAndWait(history, "image", png, "image/png"))
      return state.SkipWithError("the image was not captured");
    if (!waitFor(windowMapped)) return state.SkipWithError("the window was not shown");
    const std::uint32_t window = shownWindow();
    if (!window) return state.SkipWithError("the window was not found");
    // Past the snapshot that held the image and the memory given back after it.
    std::this_thread::sleep_for(corvane::ClipboardCubit::kFreedMemoryDelay);
    waitUntilQuiet(pid, 2000, 60000);
    const long before = bench::residentKb(pid);
    const QPoint origin = windowOrigin(window);
    // The first row of the list, then (details shown) the list's uncovered part to close them.
    clickAt(origin + QPoint(400, 175));
    long peak = before;
    const auto watchPeak = [&](int ms) {
      const auto end = Clock::now() + std::chrono::milliseconds(ms);
      while (Clock::now() < end) {
        peak = std::max(peak, bench::residentKb(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    watchPeak(3000);
    waitUntilQuiet(pid, 1000, 60000);
    const long open = bench::residentKb(pid);
    clickAt(origin + QPoint(250, 350));
    watchPeak(2000);
    std::this_thread::sleep_for(corvane::ClipboardCubit::kFreedMemoryDelay);
    waitUntilQuiet(pid, 2000, 60000);
    state.counters["rss_before_MiB"] = double(before) / 1024.0;
    state.counters["rss_open_MiB"] = double(open) / 1024.0;
    state.counters["rss_peak_MiB"] = double(peak) / 1024.0;
    state.counters["rss_closed_MiB"] = double(bench::residentKb(pid)) / 1024.0;
  }
}
BENCHMARK(BM_LargeImageDetails)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- pictures of huge sizes in small files

// Greyscale PNGs of 20000 x 20000 pixels (about 390 KB each), each of its own grey level, made
// once in a folder of the run of this program.
QStringList hugePngs(int count) {
  static QTemporaryDir folder;
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    const QString path = folder.filePath(QString("huge-%1.png").arg(i));
    if (!QFile::exists(path)) {
      QFile f(path);
      if (!f.open(QIODevice::WriteOnly) ||
          f.write(test_support::greyPng(20000, 20000, quint8(40 + 50 * i))) <= 0)
        return {};
    }
    paths << path;
  }
  return paths;
}

// One huge PNG copied into a fresh profile with the window shown: resident memory before the
// copy, the peak of the whole run (VmHWM) once the list has shown its row and the program is
// quiet, and the memory then.
void BM_HugeImageCopiedWhileShown(benchmark::State& state) {
  const QStringList png = hugePngs(1);
  if (png.isEmpty()) return state.SkipWithError("the PNG could not be made");
  for (auto _ : state) {
    Run run;
    History history(run.dataFile("clipboard_db.sqlite"));
    const ShownWindow started = startWithTheWindowShown(run, history);
    if (started.failure) return state.SkipWithError(started.failure);
    const long pid = run.pid();
    const std::uint32_t window = started.window;
    waitUntilQuiet(pid, 1000, 60000);
    WindowPixels pixels;
    const QByteArray shown = listPixels(pixels, window);
    const long before = bench::residentKb(pid);
    const auto begin = Clock::now();
    if (!run.copyLargeAndWait(history, "image", png.front(), "image/png"))
      return state.SkipWithError("the image was not captured");
    if (!waitFor([&] { return listPixels(pixels, window) != shown; }, 60000))
      return state.SkipWithError("the list did not show the image");
    waitUntilQuiet(pid, 2000, 120000);
    state.SetIterationTime(secondsSince(begin));
    state.counters["rss_before_MiB"] = double(before) / 1024.0;
    state.counters["rss_peak_MiB"] = double(bench::peakResidentKb(pid)) / 1024.0;
    state.counters["rss_after_MiB"] = double(bench::residentKb(pid)) / 1024.0;
  }
}
BENCHMARK(BM_HugeImageCopiedWhileShown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// A data folder whose history holds four huge PNGs, copied in a run of its own.
QString templateWithHugeImages() {
  static QTemporaryDir holder;
  static const QString folder = []() -> QString {
    const QStringList pngs = hugePngs(4);
    if (pngs.isEmpty()) {
      templateFailure() = "the PNGs could not be made";
      return {};
    }
    Run run;
    History history(run.dataFile("clipboard_db.sqlite"));
    if (!run.start() || !run.startedUp()) {
      templateFailure() = "a fresh profile's start-up did not complete";
      return {};
    }
    if (!run.copyUntilStored("before the images", history)) {
      templateFailure() = "no copy was stored in a fresh profile";
      return {};
    }
    for (const QString& png : pngs) {
      if (!run.copyLargeAndWait(history, "image", png, "image/png")) {
        templateFailure() = "a huge image was not captured";
        return {};
      }
      waitUntilQuiet(run.pid(), 1000, 120000);
    }
    waitUntilQuiet(run.pid(), 3000, 120000);
    return run.keepData(holder);
  }();
  return folder;
}

// A start with four huge PNGs in the history: from the launch until the window is shown and the
// program has gone quiet (its thumbnails done), then the peak resident memory of the run
// (VmHWM) and the memory then.
void BM_StartWithFourHugeImages(benchmark::State& state) {
  const QString data = templateWithHugeImages();
  if (data.isEmpty()) return state.SkipWithError(templateFailure().c_str());
  for (auto _ : state) {
    Run run(data);
    if (!run.start() || !run.startedUp()) return state.SkipWithError("start-up did not complete");
    if (!waitFor(windowMapped)) return state.SkipWithError("the window was not shown");
    waitUntilQuiet(run.pid(), 2000, 120000);
    state.SetIterationTime(secondsSince(run.startedAt()));
    state.counters["rss_peak_MiB"] = double(bench::peakResidentKb(run.pid())) / 1024.0;
    state.counters["rss_after_MiB"] = double(bench::residentKb(run.pid())) / 1024.0;
  }
}
BENCHMARK(BM_StartWithFourHugeImages)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
