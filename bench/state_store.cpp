// Writing the clipboard holder's snapshot: a list of 10,000 maps, written 100
// times. Reports the UI thread's time inside each write call apart from the
// total time until all 100 writes are in the file.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

#include "corvane/core/storage/state_store.h"
#include "foundation/async/event_loop.h"

namespace {

using foundation::Json;
using Clock = std::chrono::steady_clock;

// Elapsed milliseconds as a double, so short spans such as a single write call keep their
// fraction.
double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Builds one fixed list of 10,000 maps; between the 100 writes of an iteration, only the revision
// added per write differs.
Json snapshot() {
  Json items = Json::array();
  for (int i = 0; i < 10000; ++i) {
    items.push_back(Json{
        {"id", "item-" + std::to_string(i)},
        {"content", "Copied text number " + std::to_string(i) + " with a few more words in it"},
        {"type", "text"},
        {"createdAt", "2025-01-01T12:00:00.000Z"},
        {"isPinned", i % 50 == 0},
        {"size", 40 + i % 17},
        {"metadata", {{"source_app", {{"bundle_id", "com.example.editor"}, {"name", "Editor"}}}}},
    });
  }
  return Json{{"items", std::move(items)}, {"status", "success"}};
}

// range(0): 1 = await each write before the next, 0 = queue all 100 first.
void StateStoreWrites(benchmark::State& state) {
  const bool awaitEach = state.range(0) == 1;
  QTemporaryDir dir;
  auto store = foundation::runUntilDone(corvane::StateStore::open(dir.path().toStdString()));
  const Json value = snapshot();
  double uiMs = 0;
  double copyMs = 0;
  double totalMs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::vector<QCoro::Task<void>> queued;
    for (int i = 0; i < 100; ++i) {
      const auto copyStart = Clock::now();
      // Each write gets its own copy with a distinct revision; the copy is timed apart, so
      // ui_ms_per_write holds only the write call.
      Json next = value;
      next["revision"] = i;
      copyMs += msSince(copyStart);
      const auto callStart = Clock::now();
      // uiMs covers only the time until write returns its task, not the time until that task is
      // finished.
      auto task = store->write("ClipboardCubit", std::move(next));
      uiMs += msSince(callStart);
      if (awaitEach) {
        foundation::runUntilDone(std::move(task));
      } else {
        queued.push_back(std::move(task));
      }
    }
    for (auto& task : queued) foundation::runUntilDone(std::move(task));
    const double ms = msSince(start);
    totalMs += ms;
    // With manual time, the iteration's time is the span until the last write has finished, in
    // seconds; for example, 250 ms is reported as 0.25.
    state.SetIterationTime(ms / 1000);
  }
  const double runs = double(state.iterations());
  // Averages per write: with 3 iterations of 100 writes, uiMs is divided by 300.
  state.counters["ui_ms_per_write"] = uiMs / runs / 100;
  state.counters["copy_ms_per_write"] = copyMs / runs / 100;
  state.counters["total_ms_per_100"] = totalMs / runs;
  foundation::runUntilDone(store->close());
}

BENCHMARK(StateStoreWrites)
    ->ArgName("await_each")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Created before any benchmark runs, so a Qt application object exists for the whole run of the
  // store's tasks.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
