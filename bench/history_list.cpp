// The history list with 10,000 items (500 of them images): first paint after the model gets
// the list, the repaint after a filtered list and after a capture, every frame of a scroll
// from top to bottom, and the memory the list and its thumbnails take.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_list_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_tile_delegate.h"
#include "tests/corvane/features/clipboard/presentation/history_items.h"

namespace {

using namespace corvane;

constexpr int kItems = 10000;
constexpr int kImages = 500;

foundation::Bytes screenshotPng(int w, int h, int seed) {
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 160, 230));
  g.setColorAt(1, QColor::fromHsv(seed * 91 % 360, 200, 120));
  p.fillRect(image.rect(), g);
  p.setPen(Qt::white);
  for (int y = 20; y < h; y += 24)
    p.drawText(16, y, QString("Line %1 of window text %2").arg(y).arg(seed));
  p.end();
  return corvane::history_test::encodeImage(image);
}

// 10,000 items, every 20th an image (half of them screenshots decoded in the background, half
// small pictures decoded at once), the rest texts and links of varied length.
std::vector<ClipboardItem> makeItems() {
  const foundation::Bytes large = screenshotPng(1280, 800, 1);
  const foundation::Bytes small = screenshotPng(160, 100, 2);
  std::vector<ClipboardItem> items;
  items.reserve(kItems);
  const auto start = foundation::DateTime::utc(2025, 1, 1, 12);
  for (int i = 0; i < kItems; ++i) {
    ClipboardItem item;
    item.id = "item-" + std::to_string(i);
    item.contentHash = "hash-" + std::to_string(i);
    item.userId = "anonymous";
    item.createdAt = start.subtract(std::chrono::minutes(i));
    item.updatedAt = item.createdAt;
    if (i % (kItems / kImages) == 0) {
      item.type = ClipboardItemType::image;
      item.imageBytes = (i / (kItems / kImages)) % 2 ? small : large;
    } else if (i % 7 == 0) {
      item.type = ClipboardItemType::url;
      item.content = "https://example.org/articles/" + std::to_string(i) + "?utm_source=history";
    } else {
      item.type = ClipboardItemType::text;
      item.content = "Copied text number " + std::to_string(i) + ": " +
                     std::string(std::size_t(20 + i % 300), 'a' + char(i % 26));
    }
    items.push_back(std::move(item));
  }
  return items;
}

const ClipboardItemList& allItems() {
  static const ClipboardItemList list = makeItemList(makeItems());
  return list;
}

ClipboardItemList filtered(int modulo, int rest) {
  std::vector<ClipboardItem> out;
  for (std::size_t i = 0; i < allItems()->size(); ++i)
    if (int(i) % modulo == rest) out.push_back((*allItems())[i]);
  return makeItemList(std::move(out));
}

struct Screen {
  std::shared_ptr<foundation::Clock> clock = foundation::systemClock();
  ClipboardHistoryModel model{30};
  ClipboardItemTileDelegate delegate{clock};
  ClipboardHistoryListView view;

  Screen() {
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(720, 460);
    view.show();
    QApplication::processEvents();
  }
  // What the event loop does before the next frame: the posted layout, then the paint.
  void frame() {
    QApplication::processEvents();
    view.viewport()->repaint();
  }
};

void firstPaint(benchmark::State& state) {
  const ClipboardItemList items = allItems();
  for (auto _ : state) {
    state.PauseTiming();
    auto screen = std::make_unique<Screen>();
    state.ResumeTiming();
    screen->model.setItems(nullptr, items);
    screen->frame();
    state.PauseTiming();
    screen.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(firstPaint)->Unit(benchmark::kMillisecond);

void filteredRepaint(benchmark::State& state) {
  Screen screen;
  screen.model.setItems(nullptr, allItems());
  screen.frame();
  // Two different searches in turn, so every iteration is a reset.
  const ClipboardItemList a = filtered(3, 0);
  const ClipboardItemList b = filtered(5, 1);
  bool flip = false;
  for (auto _ : state) {
    screen.model.setItems(nullptr, flip ? a : b);
    screen.frame();
    flip = !flip;
  }
  state.counters["rows_a"] = double(a->size());
  state.counters["rows_b"] = double(b->size());
}
BENCHMARK(filteredRepaint)->Unit(benchmark::kMillisecond);

// A capture with the list on screen: a new item on top and the oldest gone, as the cubit hands
// over at the cap; every iteration moves the rows by one, so each is a reset and a repaint.
void captureRepaint(benchmark::State& state) {
  Screen screen;
  std::vector<ClipboardItem> shifted;
  shifted.reserve(allItems()->size());
  ClipboardItem fresh = (*allItems())[1];
  fresh.id = "captured";
  fresh.contentHash = "hash-captured";
  fresh.createdAt = (*allItems())[0].createdAt.add(std::chrono::minutes(1));
  shifted.push_back(fresh);
  shifted.insert(shifted.end(), allItems()->begin(), allItems()->end() - 1);
  const ClipboardItemList before = allItems();
  const ClipboardItemList after = makeItemList(shifted);
  screen.model.setItems(nullptr, before);
  screen.frame();
  bool flip = false;
  for (auto _ : state) {
    screen.model.setItems(nullptr, flip ? before : after);
    screen.frame();
    flip = !flip;
  }
}
BENCHMARK(captureRepaint)->Unit(benchmark::kMillisecond);

void scrollTopToBottom(benchmark::State& state) {
  double worstMs = 0;
  double frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Screen screen;
    screen.model.setItems(nullptr, allItems());
    screen.frame();
    QScrollBar* bar = screen.view.verticalScrollBar();
    state.ResumeTiming();
    // 120 px per frame: a fast flick.
    for (int y = 0; y <= bar->maximum(); y += 120) {
      QElapsedTimer timer;
      timer.start();
      bar->setValue(y);
      screen.frame();
      worstMs = std::max(worstMs, timer.nsecsElapsed() / 1e6);
      ++frames;
    }
  }
  state.counters["worst_frame_ms"] = worstMs;
  state.counters["frames"] = frames / double(state.iterations());
}
BENCHMARK(scrollTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(3);

void memory(benchmark::State& state) {
  for (auto _ : state) {
    const long before = bench::residentKb();
    ClipboardItemList items = makeItemList(makeItems());
    const long withItems = bench::residentKb();
    auto screen = std::make_unique<Screen>();
    screen->model.setItems(nullptr, items);
    screen->frame();
    const long withModel = bench::residentKb();
    // Every thumbnail decoded.
    for (int r = 0; r < screen->model.rowCount(); ++r) screen->model.thumbnailAt(r);
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 20000) {
      QApplication::processEvents();
      bool done = true;
      for (int r = 0; r < screen->model.rowCount() && done; ++r) {
        const auto t = screen->model.thumbnailAt(r);
        const auto& e = screen->model.entryAt(r);
        done = e.item == nullptr || !ClipboardImageCache::hasImage(*e.item) || !t.image.isNull() ||
               t.failed;
      }
      if (done) break;
    }
    const long withThumbnails = bench::residentKb();
    std::size_t imageBytes = 0;
    for (const auto& item : *items) imageBytes += item.imageBytes ? item.imageBytes->size() : 0;
    state.counters["items_kb"] = double(withItems - before);
    state.counters["image_bytes_kb"] = double(imageBytes / 1024);
    state.counters["model_view_kb"] = double(withModel - withItems);
    state.counters["thumbnails_kb"] = double(withThumbnails - withModel);
    state.counters["decoded"] = double(screen->model.images().decodeCount());
  }
}
BENCHMARK(memory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks<QApplication>(argc, argv, [] {
    applyTheme(AppTheme::dark());
    allItems();
  });
}
