// The whole history screen over its state holders with 10,000 items: the screen built and its
// list painted once the holders have the list, and a search call through the holder to the
// repainted list.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/bench_support.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/clipboard/presentation/pages/clipboard_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_list_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_tile_delegate.h"
#include "tests/corvane/features/clipboard/presentation/history_items.h"
#include "tests/corvane/features/clipboard/presentation/history_screen_fixture.h"

namespace {

using namespace corvane;
constexpr int kItems = 10000;

struct Holders : ::history_test::ScreenFixture {
  Holders() {
    changeSettings([](UserSettings& s) { s.maxHistoryItems = kItems; });
    std::vector<ClipboardItem> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
      ClipboardItem item = corvane::history_test::item(
          "item-" + std::to_string(i), i % 7 ? ClipboardItemType::text : ClipboardItemType::url,
          i % 7 ? "Copied text number " + std::to_string(i) + " " +
                      std::string(std::size_t(20 + i % 300), char('a' + i % 26))
                : "https://example.org/articles/" + std::to_string(i),
          i);
      item.createdAt = clock->now().subtract(std::chrono::minutes(i));
      item.updatedAt = item.createdAt;
      item.isPinned = i % 500 == 0;
      items.push_back(std::move(item));
    }
    show(std::move(items));
  }
};

// The screen in a window, laid out and painted once.
struct Shown {
  QWidget page;
  ClipboardView* view;
  explicit Shown(Holders& h) : view(new ClipboardView(h.deps(), &page)) {
    page.resize(1000, 700);
    view->resize(1000, 700);
    page.show();
    QApplication::processEvents();
    view->list()->viewport()->repaint();
  }
};

void openScreenPainted(benchmark::State& state) {
  Holders h;
  for (auto _ : state) {
    Shown shown(h);
    state.PauseTiming();
    if (shown.view->model()->rowCount() < kItems) state.SkipWithError("the list is not all there");
    state.ResumeTiming();
  }
}
BENCHMARK(openScreenPainted)->Unit(benchmark::kMillisecond);

void searchToRepaintedList(benchmark::State& state) {
  Holders h;
  Shown shown(h);
  ClipboardView* view = shown.view;
  bool flip = false;
  for (auto _ : state) {
    // What the debouncer calls, then the state delivery, the layout and the paint.
    h.search->search(flip ? "number 12" : "number 3");
    foundation::flushEvents();
    QApplication::processEvents();
    view->list()->viewport()->repaint();
    flip = !flip;
  }
  state.counters["rows"] = double(view->model()->rowCount());
}
BENCHMARK(searchToRepaintedList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks<QApplication>(argc, argv, [] { applyTheme(AppTheme::dark()); });
}
