// The UI thread's share of one "get" of the frontmost application, on a real
// X display with an EWMH window manager (run it under Xvfb + openbox). The
// window in front has a 256 x 256 icon. "Known class" is the cached answer;
// "Old UI work" is what the UI thread did per call before the cache: the whole
// _NET_WM_ICON fetched and converted pixel by pixel, and the launcher entries
// rescanned.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <thread>

#include "foundation/async/event_loop.h"
#include "tarvolt/os/desktop_entries.h"
#include "tarvolt/os/window_icon.h"
#include "tarvolt/os/x11_os_services.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

tarvolt::X11OsServices* gOs = nullptr;
QWidget* gWindow = nullptr;

void BM_GetKnownClass(benchmark::State& state) {
  bool answered = false;
  for (auto _ : state) {
    answered = false;
    gOs->frontmostApplication([&](tarvolt::FrontmostApplication app) {
      answered = !app.bundleId.empty();
      benchmark::DoNotOptimize(app);
    });
    if (!answered) state.SkipWithError("the answer did not come at once");
  }
}
BENCHMARK(BM_GetKnownClass)->Unit(benchmark::kMicrosecond);

void BM_OldUiWork(benchmark::State& state) {
  Display* d = XOpenDisplay(nullptr);
  const Atom icon = XInternAtom(d, "_NET_WM_ICON", False);
  for (auto _ : state) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, gWindow->winId(), icon, 0, 0x7fffffff, False, XA_CARDINAL, &type, &format,
                       &count, &after, &data);
    std::vector<std::uint32_t> words(count);
    for (unsigned long i = 0; i < count; ++i)
      words[i] = std::uint32_t(reinterpret_cast<unsigned long*>(data)[i]);
    if (data) XFree(data);
    benchmark::DoNotOptimize(tarvolt::largestNetWmIcon(words.data(), words.size()));
    tarvolt::DesktopEntries entries;
    benchmark::DoNotOptimize(entries.findByWmClass("BenchWindow"));
  }
  XCloseDisplay(d);
}
BENCHMARK(BM_OldUiWork)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  XInitThreads();
  QApplication app(argc, argv);
  QApplication::setApplicationName("BenchWindow");
  QWidget window;
  QPixmap pixmap(256, 256);
  pixmap.fill(Qt::darkCyan);
  window.setWindowIcon(QIcon(pixmap));
  window.resize(200, 100);
  window.show();
  window.activateWindow();
  gWindow = &window;
  tarvolt::X11OsServices os;
  gOs = &os;
  // Wait until the window manager has made it the active window, then let the
  // cache learn its class and icon.
  bool known = false;
  foundation::runUntil(
      [&]() {
        os.frontmostApplication(
            [&](tarvolt::FrontmostApplication a) { known = a.icon.has_value(); });
        return known;
      },
      10000);
  if (!known) {
    std::fprintf(stderr, "bench_frontmost_app: no active window with an icon (needs a WM)\n");
    return 1;
  }
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  return 0;
}
