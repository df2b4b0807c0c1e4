// The history item's forms for 10,000 items of 1 KB texts with a source application: the JSON
// form that the snapshot writes and reads, and the row that every read of the live list turns
// into a model and every write makes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/clipboard/data/models/clipboard_item_model.h"

namespace {

using corvane::ClipboardDatabase;
using corvane::ClipboardItem;
using corvane::ClipboardItemEntry;
using corvane::ClipboardItemModel;
using foundation::DateTime;
using foundation::Json;

constexpr int kItems = 10000;

ClipboardItem sampleItem(int n) {
  ClipboardItem item;
  item.id = "bench-item-" + std::to_string(n) + "-0123456789abcdef";
  item.content = bench::itemText(n);
  item.contentHash = std::string(64, 'a' + static_cast<char>(n % 26));
  item.createdAt = DateTime::utc(2025, 1, 1).add(std::chrono::seconds(n));
  item.updatedAt = item.createdAt;
  item.lastUsedAt = item.createdAt;
  item.type = corvane::ClipboardItemType::text;
  item.syncStatus = corvane::SyncStatus::pending;
  item.userId = "anonymous";
  item.usageCount = n % 7;
  item.metadata = Json{{"source_app", {{"bundle_id", "org.example.editor"}, {"name", "Editor"}}}};
  return item;
}

const std::vector<ClipboardItem>& items() {
  static const std::vector<ClipboardItem> all = [] {
    std::vector<ClipboardItem> out;
    for (int n = 0; n < kItems; ++n) out.push_back(sampleItem(n));
    return out;
  }();
  return all;
}

void itemsToJson(benchmark::State& state) {
  for (auto _ : state) {
    for (const ClipboardItem& item : items())
      benchmark::DoNotOptimize(ClipboardItemModel::fromEntity(item).toJson());
  }
}
BENCHMARK(itemsToJson)->Unit(benchmark::kMillisecond);

void itemsFromJson(benchmark::State& state) {
  std::vector<Json> forms;
  for (const ClipboardItem& item : items())
    forms.push_back(ClipboardItemModel::fromEntity(item).toJson());
  for (auto _ : state) {
    for (const Json& form : forms)
      benchmark::DoNotOptimize(ClipboardItemModel::fromJson(form).toEntity());
  }
}
BENCHMARK(itemsFromJson)->Unit(benchmark::kMillisecond);

// Each of a fresh copy of the values converted as taken over, as the database's reads and
// writes do; the copy is not timed.
template <typename Value, typename Convert>
void eachTaken(benchmark::State& state, const std::vector<Value>& values, Convert convert) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Value> taken = values;
    state.ResumeTiming();
    for (Value& value : taken) benchmark::DoNotOptimize(convert(std::move(value)));
  }
}

void rowsToModels(benchmark::State& state) {
  std::vector<ClipboardItemEntry> rows;
  for (const ClipboardItem& item : items())
    rows.push_back(ClipboardDatabase::modelToCompanion(ClipboardItemModel::fromEntity(item)));
  eachTaken(state, rows, [](ClipboardItemEntry&& row) {
    return ClipboardDatabase::entryToModel(std::move(row));
  });
}
BENCHMARK(rowsToModels)->Unit(benchmark::kMillisecond);

void modelsToRows(benchmark::State& state) {
  std::vector<ClipboardItemModel> models;
  for (const ClipboardItem& item : items()) models.push_back(ClipboardItemModel::fromEntity(item));
  eachTaken(state, models, [](ClipboardItemModel&& model) {
    return ClipboardDatabase::modelToCompanion(std::move(model));
  });
}
BENCHMARK(modelsToRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
