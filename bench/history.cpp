// The history state holders at 10,000 live items of about 1 KB of text whose
// metadata holds a 6 KB icon, over the real store and the real state store.
// "ui_ms" is the UI thread's CPU time per iteration (the worker's and the
// pool's time is not in it); wall time includes the store's 100 ms debounce.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThreadPool>
#include <ctime>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "bench/history_database.h"
#include "corvane/core/analytics/retention_tracker.h"
#include "corvane/core/clipboard_manager/clipboard_data_hash_ext.h"
#include "corvane/core/services/syntax_highlighter/code_detection.h"
#include "corvane/core/storage/state_store.h"
#include "corvane/features/clipboard/domain/retention/retention_cleanup_service.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/search_cubit.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/fake_auth_repository.h"
#include "tests/fakes/fake_settings_repository.h"
#include "tests/fakes/history_fakes.h"
#include "tests/fakes/memory_secure_storage.h"

namespace {

using namespace corvane;
using foundation::DateTime;

constexpr int kItems = 10'000;

double uiCpuMs() { return bench::threadCpuMs(); }
std::string text(int n) { return bench::itemText(n); }

const std::string& icon() {
  static const std::string base64 = [] {
    std::string s;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 6000; ++i) s += alphabet[(i * 7) % 64];
    return s;
  }();
  return base64;
}

foundation::Json sourceApp(int n) {
  return foundation::Json{{"source_app",
                           {{"bundle_id", "com.example.app" + std::to_string(n % 20)},
                            {"name", "App " + std::to_string(n % 20)},
                            {"icon", icon()}}}};
}

ClipboardItem makeItem(int n, DateTime createdAt) {
  ClipboardItem item;
  item.id = "bench-" + std::to_string(n);
  item.content = text(n);
  item.contentHash = "hash-" + std::to_string(n);
  item.userId = "anonymous";
  item.type = ClipboardItemType::text;
  item.createdAt = createdAt;
  item.updatedAt = createdAt;
  item.lastUsedAt = createdAt;
  item.syncStatus = SyncStatus::pending;
  item.metadata = sourceApp(n);
  return item;
}

void waitUntil(const std::function<bool()>& done) {
  while (!done()) {
    QEventLoop loop;
    loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// The application's wiring of the two list holders over one store, with the
// real state store in a folder of its own.
struct Holders {
  bench::HistoryDatabase data{kItems, DateTime::nowUtc().subtract(std::chrono::hours(24)),
                              makeItem};
  QTemporaryDir stateDir;
  std::shared_ptr<foundation::Clock> clock = foundation::systemClock();
  std::shared_ptr<test_fakes::FakeSettingsRepository> settings =
      std::make_shared<test_fakes::FakeSettingsRepository>(clock);
  std::shared_ptr<test_fakes::FakeAuthRepository> auth =
      std::make_shared<test_fakes::FakeAuthRepository>();
  std::shared_ptr<test_fakes::FakeClipboardManager> manager =
      std::make_shared<test_fakes::FakeClipboardManager>();
  std::unique_ptr<ClipboardCubit> clipboard;
  std::unique_ptr<SearchCubit> search;
  int next = kItems;

  Holders() {
    foundation::setHydratedStorage(
        foundation::runUntilDone(StateStore::open(stateDir.path().toStdString())));
    clipboard = std::make_unique<ClipboardCubit>(ClipboardCubit::Collaborators{
        std::make_shared<test_fakes::FakeDeviceIdProvider>(), auth, manager, data.store,
        data.outbox, std::make_shared<test_fakes::FakeCleanupService>(),
        std::make_shared<RetentionTracker>(std::make_shared<test_support::MemorySecureStorage>(),
                                           clock),
        settings, clock});
    search = std::make_unique<SearchCubit>(auth, data.store, settings);
    auto s = UserSettings::initial("anonymous", *clock);
    s.maxHistoryItems = kItems;
    settings->put(s);
    waitUntil([&] { return clipboard->state().totalItemsCount() == kItems; });
  }

  static Holders& get() {
    static Holders* h = new Holders();
    return *h;
  }

  // New content, one second after the one before (the database keeps whole
  // seconds, so the newest item is always first).
  ClipboardData newCopy(bool withIcon) {
    const int n = next++;
    ClipboardData d;
    d.content = text(n);
    d.type = ClipboardContentType::text;
    d.timestamp = firstCopy.add(std::chrono::seconds(n));
    if (withIcon) d.metadata = sourceApp(n);
    d.contentHash = computedContentHash(d);
    return d;
  }
  // Copies it and runs the event loop until the list leads with it.
  void copyAndWait(const ClipboardData& d) {
    manager->capture(d);
    waitUntil([&] {
      const auto& items = clipboard->state().clipboardItems.value();
      return items && !items->empty() && (*items)[0].contentHash == d.contentHash;
    });
  }
  DateTime firstCopy = DateTime::nowUtc().subtract(std::chrono::hours(20));
};

// One copy of new content: the capture rule, the store's write with its
// eviction at the cap, the outbox row, the live list back to both holders.
void captureToHistoryList(benchmark::State& state) {
  auto& h = Holders::get();
  double ui = 0;
  for (auto _ : state) {
    const ClipboardData d = h.newCopy(true);
    const double before = uiCpuMs();
    h.copyAndWait(d);
    ui += uiCpuMs() - before;
    // Lets the snapshot of this list settle outside the measured span.
    state.PauseTiming();
    waitUntil([&] { return !h.clipboard->snapshotBusy(); });
    StateStore::waitForPendingWork();
    foundation::flushEvents();
    state.ResumeTiming();
  }
  state.counters["ui_ms"] = benchmark::Counter(ui, benchmark::Counter::kAvgIterations);
}
BENCHMARK(captureToHistoryList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The snapshot of the 10,000-item state: what the UI thread spends from the
// change until the state store has the new value in memory and on disk.
void snapshotOfTheHistory(benchmark::State& state) {
  auto& h = Holders::get();
  double ui = 0;
  for (auto _ : state) {
    h.copyAndWait(h.newCopy(true));
    const double before = uiCpuMs();
    waitUntil([&] { return !h.clipboard->snapshotBusy(); });
    StateStore::waitForPendingWork();
    foundation::flushEvents();
    ui += uiCpuMs() - before;
  }
  state.counters["ui_ms"] = benchmark::Counter(ui, benchmark::Counter::kAvgIterations);
}
BENCHMARK(snapshotOfTheHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One keystroke's search over the 10,000 items (the index already built).
void searchKeystroke(benchmark::State& state) {
  auto& h = Holders::get();
  h.search->search("warm up");
  int n = 0;
  for (auto _ : state) {
    h.search->search("item " + std::to_string(9000 + (n++ % 500)) + ":");
    benchmark::DoNotOptimize(h.search->state().searchResults);
  }
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(50);

// The first keystroke after a new list: the index takes the one new item.
void searchKeystrokeAfterCapture(benchmark::State& state) {
  auto& h = Holders::get();
  double ui = 0;
  for (auto _ : state) {
    state.PauseTiming();
    h.search->clear();
    h.copyAndWait(h.newCopy(true));
    waitUntil([&] { return !h.clipboard->snapshotBusy(); });
    StateStore::waitForPendingWork();
    foundation::flushEvents();
    state.ResumeTiming();
    const double before = uiCpuMs();
    h.search->search("lorem");
    ui += uiCpuMs() - before;
  }
  state.counters["ui_ms"] = benchmark::Counter(ui, benchmark::Counter::kAvgIterations);
}
BENCHMARK(searchKeystrokeAfterCapture)->Unit(benchmark::kMillisecond)->Iterations(10);

QString prose(int bytes) {
  QString s;
  while (s.size() < bytes) s += "Plain words of a letter, with no code at all in them\n";
  return s.left(bytes);
}
QString truncatedJson(int bytes) {
  QString s = "{";
  while (s.size() < bytes) s += "\"key\": \"value\", ";
  return s.left(bytes);
}

void codeDetection1MbProse(benchmark::State& state) {
  const QString text = prose(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(code_detection::isCode(QStringView(text)));
}
BENCHMARK(codeDetection1MbProse)->Unit(benchmark::kMillisecond);

void codeDetection1MbTruncatedJson(benchmark::State& state) {
  const QString text = truncatedJson(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(code_detection::isCode(QStringView(text)));
}
BENCHMARK(codeDetection1MbTruncatedJson)->Unit(benchmark::kMillisecond);

void codeDetection30KbTruncatedJson(benchmark::State& state) {
  const QString text = truncatedJson(30 * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(code_detection::isCode(QStringView(text)));
}
BENCHMARK(codeDetection30KbTruncatedJson)->Unit(benchmark::kMicrosecond);

// The retention cleanup with 10,000 candidates: every item is expired, so
// each is soft-deleted and reported.
void cleanupOf10000ExpiredItems(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto data = std::make_unique<bench::HistoryDatabase>(
        kItems, DateTime::nowUtc().subtract(std::chrono::hours(24 * 40)), makeItem);
    auto clock = foundation::systemClock();
    auto settings = std::make_shared<test_fakes::FakeSettingsRepository>(clock);
    auto auth = std::make_shared<test_fakes::FakeAuthRepository>();
    RetentionCleanupServiceImpl cleanup(data->store, settings, auth, clock);
    state.ResumeTiming();
    const double before = uiCpuMs();
    foundation::runUntilDone(cleanup.cleanupExpiredItems());
    state.counters["ui_ms"] = uiCpuMs() - before;
    state.counters["left"] = foundation::runUntilDone(data->store->getCount());
  }
}
BENCHMARK(cleanupOf10000ExpiredItems)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same over 10,000 items none of which has run out.
void cleanupOf10000LiveItems(benchmark::State& state) {
  auto data = std::make_unique<bench::HistoryDatabase>(
      kItems, DateTime::nowUtc().subtract(std::chrono::hours(24)), makeItem);
  auto clock = foundation::systemClock();
  auto settings = std::make_shared<test_fakes::FakeSettingsRepository>(clock);
  auto auth = std::make_shared<test_fakes::FakeAuthRepository>();
  RetentionCleanupServiceImpl cleanup(data->store, settings, auth, clock);
  for (auto _ : state) foundation::runUntilDone(cleanup.cleanupExpiredItems());
}
BENCHMARK(cleanupOf10000LiveItems)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
