#include <gtest/gtest.h>
#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QThreadPool>

#include "corvane/app/startup/startup.h"
#include "corvane/core/observability/observability.h"
#include "engine/engine.h"
#include "engine/errors/framework_errors.h"
#include "foundation/async/event_loop.h"
#include "foundation/bloc/bloc_observer.h"
#include "foundation/bloc/hydrated_storage.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "sdk/backend/backend_client.h"
#include "sdk/crash_reporter/crash_reporter.h"
#include "tarvolt/main_flutter_window.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_os_services.h"
#include "tests/fakes/fake_paths.h"
#include "tests/fakes/in_memory_preferences.h"
#include "tests/fakes/recording_http_transport.h"
#include "tests/support/temp_dir.h"

// The whole start-up, run to its end against the host's window on a fake desktop,
// with the outside services off.
TEST(Startup, ReportsAfterACompletedStartUpCarryNoStartupContext) {
  foundation::CapturingLogSink log;
  test_support::TempDir dir;
  tarvolt::MainFlutterWindow window(engine::Engine::instance(),
                                    std::make_shared<tarvolt::FakeOsServices>());
  foundation::ServiceLocator locator;
  corvane::StartupEnvironment env;
  env.locator = &locator;
  env.paths = std::make_shared<platform::FakePaths>(dir.file("support"), dir.file("tmp"));
  env.preferences = [] { return std::make_shared<platform::InMemoryPreferences>(); };
  env.prefsKey = "tarvolt-dev-key!";
  env.initializeAnalytics = []() -> QCoro::Task<void> { co_return; };
  env.initializeBackend = [](std::shared_ptr<corvane::EncryptedPreferences>) -> QCoro::Task<void> {
    sdk::backend::BackendClient::setInstance(
        std::make_shared<sdk::backend::BackendClient>(sdk::backend::BackendOptions{}));
    co_return;
  };
  auto transport = std::make_shared<sdk::RecordingHttpTransport>();
  sdk::CrashReporterOptions options;
  options.dsn = "https://0123456789abcdef0123456789abcdef@o1.ingest.example.com/42";
  auto* root = new QLabel("root view");
  foundation::runUntilDone(sdk::CrashReporter::init(
      options, [&]() { return corvane::runStartup([root]() -> QWidget* { return root; }, env); },
      transport));
  ASSERT_TRUE(log.contains("Start-up complete"));
  EXPECT_EQ(root->parentWidget(), &window) << "the root view runs in the host's window";

  auto client = sdk::CrashReporter::current();
  foundation::runUntilDone(
      client->captureException(std::make_exception_ptr(foundation::StateError("later"))));
  ASSERT_FALSE(transport->requests().empty());
  const QByteArray body = transport->requests().back().body;
  EXPECT_TRUE(body.contains("later")) << body.toStdString();
  EXPECT_FALSE(body.contains("\"startup\"")) << body.toStdString();

  // What start-up left running (the window's first show, through the
  // source-application caches' pool work and channel replies) ends before the
  // locator holding its services goes: nothing on the pool and nothing queued.
  // Idle pool threads alone are not enough: a step whose pool work had just
  // ended was still queued, ran on after the locator and, once the application
  // was gone, on a pool thread, into the freed window controller.
  QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
  ASSERT_TRUE(foundation::runUntil(
      [events] {
        return QThreadPool::globalInstance()->activeThreadCount() == 0 &&
               !events->hasPendingEvents();
      },
      60000));

  // What start-up installed for the process.
  corvane::Observability::setService(nullptr);
  sdk::CrashReporter::resetForTesting();
  engine::setFrameworkErrorHandler({});
  foundation::setBlocObserver(nullptr);
  if (auto store = foundation::hydratedStorage()) foundation::runUntilDone(store->close());
  foundation::setHydratedStorage(nullptr);
}
