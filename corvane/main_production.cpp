#include "corvane/main_production.h"

#include <QCoreApplication>

#include "corvane/app/startup/startup.h"
#include "corvane/app/view/app.h"
#include "corvane/core/utils/freed_memory_release.h"
#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog("startup", "Corvane");

QCoro::Task<void> start() {
  auto starting = bootstrap([]() -> QWidget* { return new App(); });
  if (co_await std::move(starting)) co_return;
  // Nothing runs without the steps, and staying would keep the claim on the
  // single instance: later launches would hand their links to no one. Posted,
  // since a step may fail before the event loop runs.
  foundation::post([] { QCoreApplication::exit(kStartupFailedExitCode); });
}

}  // namespace

void configureProcess() { FreedMemoryRelease::configureProcess(); }

void main() {
  kLog.info("Application library started");
  foundation::detach(start(), "Start-up", "Startup");
}

}  // namespace corvane

extern "C" void corvane_main() { corvane::main(); }
