// Capture-to-list timings of the history store at 10,000 live items
// (1 KB texts, 2% images of 50 KB, metadata with a source app).
// "ui_ms" is the UI thread's CPU time per iteration; wall time includes the
// store's 100 ms debounce where a listener is involved.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "bench/history_database.h"
#include "corvane/core/clipboard_manager/clipboard_data_hash_ext.h"
#include "foundation/async/event_loop.h"
#include "foundation/async/off_thread.h"
#include "foundation/log/log.h"

namespace {

using namespace corvane;
using foundation::DateTime;

constexpr int kItems = 10'000;

double uiCpuMs() { return bench::threadCpuMs(); }
std::string text(int n) { return bench::itemText(n); }

ClipboardItem makeItem(int n, DateTime createdAt) {
  ClipboardItem item;
  item.id = "bench-" + std::to_string(n);
  item.contentHash = "hash-" + std::to_string(n);
  item.userId = "anonymous";
  item.createdAt = createdAt;
  item.updatedAt = createdAt;
  item.lastUsedAt = createdAt;
  item.syncStatus = SyncStatus::pending;
  item.metadata = foundation::Json{{"source_app",
                                    {{"bundle_id", "com.example.app" + std::to_string(n % 20)},
                                     {"name", "App " + std::to_string(n % 20)}}}};
  if (n % 50 == 0) {
    item.type = ClipboardItemType::image;
    item.imageBytes = foundation::Bytes(50'000, static_cast<std::uint8_t>(n));
  } else {
    item.type = ClipboardItemType::text;
    item.content = text(n);
  }
  return item;
}

// One database of 10,000 live items, shared by the benchmarks below.
struct History {
  DateTime start = DateTime::utc(2025, 1, 1);
  bench::HistoryDatabase data{kItems, start, makeItem};
  std::shared_ptr<ClipboardDatabase> db = data.db;
  std::shared_ptr<DriftClipboardLocalDataSource> source = data.source;
  std::shared_ptr<LocalClipboardStoreImpl> store = data.store;
  std::shared_ptr<LocalClipboardOutboxImpl> outbox = data.outbox;
  int next = kItems;

  ClipboardItem newCapture() {
    const int n = next++;
    return makeItem(n, start.add(std::chrono::seconds(n)));
  }

  ClipboardOutbox outboxEntry(const std::string& itemId) {
    ClipboardOutbox e;
    e.entityId = itemId;
    e.id = "op-" + itemId;
    e.deviceId = "bench";
    e.userId = "anonymous";
    e.createdAt = DateTime::nowUtc();
    return e;
  }

  static History& get() {
    static History* h = new History();
    return *h;
  }
};

// Runs the event loop until the listener has seen a list led by the id.
struct LatestList {
  std::string frontId;
  QEventLoop* waiting = nullptr;
  std::string wanted;
  void onList(const std::string& id) {
    frontId = id;
    if (waiting && frontId == wanted) waiting->quit();
  }
  void waitFor(const std::string& id) {
    if (frontId == id) return;
    QEventLoop loop;
    wanted = id;
    waiting = &loop;
    loop.exec();
    waiting = nullptr;
  }
};

// One capture at the cap: upsert (with eviction) and its outbox row, until a
// listener of the live list has the new list.
void captureToListener(benchmark::State& state) {
  auto& h = History::get();
  LatestList latest;
  auto sub = h.store->watchAll(kItems).listen([&](const ClipboardItemList& items) {
    latest.onList(items->empty() ? std::string() : items->front().id);
  });
  latest.waitFor("bench-" + std::to_string(h.next - 1));
  double ui = 0;
  for (auto _ : state) {
    const double before = uiCpuMs();
    auto item = h.newCapture();
    const std::string id = item.id;
    foundation::runUntilDone(h.store->upsertWithLimit(std::move(item), kItems));
    foundation::runUntilDone(h.outbox->enqueue(h.outboxEntry(id)));
    latest.waitFor(id);
    ui += uiCpuMs() - before;
  }
  state.counters["ui_ms"] = benchmark::Counter(ui, benchmark::Counter::kAvgIterations);
}
BENCHMARK(captureToListener)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The store write alone at the cap: the oldest unpinned item goes, one row comes.
void evictionAtCap(benchmark::State& state) {
  auto& h = History::get();
  double ui = 0;
  for (auto _ : state) {
    const double before = uiCpuMs();
    foundation::runUntilDone(h.store->upsertWithLimit(h.newCapture(), kItems));
    ui += uiCpuMs() - before;
  }
  state.counters["ui_ms"] = benchmark::Counter(ui, benchmark::Counter::kAvgIterations);
}
BENCHMARK(evictionAtCap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

// One write, then the re-run of the live query (10,000 rows read and turned
// into models on the worker) until its result reaches the UI thread.
void watchAllEntriesRerun(benchmark::State& state) {
  auto& h = History::get();
  int results = 0;
  QEventLoop* waiting = nullptr;
  auto sub = h.db->watchAllEntries(kItems).listen([&](const ClipboardItemModels&) {
    ++results;
    if (waiting) waiting->quit();
  });
  auto wait = [&](int count) {
    while (results < count) {
      QEventLoop loop;
      waiting = &loop;
      loop.exec();
      waiting = nullptr;
    }
  };
  wait(1);
  double ui = 0;
  for (auto _ : state) {
    const double before = uiCpuMs();
    const int target = results + 1;
    auto model = ClipboardItemModel::fromEntity(h.newCapture());
    foundation::runUntilDone(h.source->put(std::move(model)));
    wait(target);
    ui += uiCpuMs() - before;
  }
  state.counters["ui_ms"] = benchmark::Counter(ui, benchmark::Counter::kAvgIterations);
}
BENCHMARK(watchAllEntriesRerun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// At launch: the first live list of the 10,000 items (a new watch, nothing read yet) until it
// reaches the UI thread, and a capture made at that moment until it is stored ("stored_ms"),
// which waits for the worker behind that first read.
void firstListAndCapture(benchmark::State& state) {
  auto& h = History::get();
  double stored = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    bool listed = false;
    auto sub = h.store->watchAll(kItems).listen([&](const ClipboardItemList&) { listed = true; });
    foundation::runUntilDone(h.store->upsertWithLimit(h.newCapture(), kItems));
    stored += double(clock.nsecsElapsed()) / 1e6;
    foundation::runUntil([&] { return listed; }, 60000);
  }
  state.counters["stored_ms"] = benchmark::Counter(stored, benchmark::Counter::kAvgIterations);
}
BENCHMARK(firstListAndCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

double residentMb() { return double(bench::residentKb()) * 1024 / 1e6; }

// A 20 MB text captured: hashed the way the capture does it (off the UI
// thread from 1 MiB on), then stored at the cap. "max_stall_ms" is the longest
// the UI thread went without running its 1 ms heartbeat; "kept_mb" is how much
// more memory the process holds once the text is stored and let go.
void largeTextCapture(benchmark::State& state) {
  auto& h = History::get();
  double maxStall = 0;
  double kept = 0;
  double uiMs = 0;
  for (auto _ : state) {
    const double before = residentMb();
    {
      auto item = h.newCapture();
      item.type = ClipboardItemType::text;
      item.imageBytes.reset();
      item.content = std::string(20'000'000, 'a');
      for (std::size_t i = 0; i < item.content.size(); i += 80) item.content[i] = '\n';

      // The captured data arrives made, as from the clipboard reader's thread: only what the
      // store does with it counts as a stall.
      ClipboardData data;
      data.type = ClipboardContentType::text;
      data.content = item.content;
      const ClipboardData* captured = &data;

      QElapsedTimer sinceBeat;
      sinceBeat.start();
      QTimer heartbeat;
      heartbeat.setInterval(1);
      QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        maxStall = std::max(maxStall, double(sinceBeat.nsecsElapsed()) / 1e6);
        sinceBeat.restart();
      });
      heartbeat.start();
      const double uiBefore = uiCpuMs();
      item.contentHash = foundation::runUntilDone(
          foundation::offUiThread([captured] { return computedContentHash(*captured); }));
      data = {};
      foundation::runUntilDone(h.store->upsertWithLimit(std::move(item), kItems));
      maxStall = std::max(maxStall, double(sinceBeat.nsecsElapsed()) / 1e6);
      uiMs = std::max(uiMs, uiCpuMs() - uiBefore);
    }
    // The store's worker lets its copy go once the write has run.
    foundation::runUntilDone(h.store->getCount());
    kept = std::max(kept, residentMb() - before);
  }
  state.counters["max_stall_ms"] = maxStall;
  state.counters["kept_mb"] = kept;
  state.counters["ui_cpu_ms"] = uiMs;
}
BENCHMARK(largeTextCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
