/*
 * Runs the application's start-up as a fixed sequence of named steps. bootstrap fills in defaults,
 * turns the package version into the crash-report release, and hands runStartup to the crash
 * reporter through runNoting, which records in a shared flag whether the steps finished.
 * runStartup keeps the current step's name in one local that each enterStep call updates, so its
 * single catch block knows which step threw. failStep logs that step, marks the crash scope
 * failed, tells the user what to do, and rethrows.
 */
#include "corvane/app/startup/startup.h"

#include <QApplication>
#include <cstdio>

#include "build_settings.h"
#include "corvane/app/di/injection.h"
#include "corvane/app/startup/app_bloc_observer.h"
#include "corvane/app/startup/hydrated_storage_setup.h"
#include "corvane/core/network/backend_setup.h"
#include "corvane/core/observability/crash_report_options.h"
#include "corvane/core/observability/framework_error_handler.h"
#include "corvane/core/observability/observability.h"
#include "corvane/core/observability/observability_service.h"
#include "corvane/core/services/deep_link_service/deep_link_service.h"
#include "corvane/core/services/hotkey_manager/hotkey_manager_service.h"
#include "corvane/core/services/window_controller/window_controller.h"
#include "corvane/core/storage/encrypted_preferences.h"
#include "corvane/core/storage/state_store_errors.h"
#include "engine/engine.h"
#include "engine/errors/framework_errors.h"
#include "foundation/async/detach.h"
#include "foundation/bloc/bloc_observer.h"
#include "foundation/bloc/hydrated_storage.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "foundation/text/escaped_controls.h"
#include "platform/paths/standard_paths.h"
#include "platform/prefs/file_preferences.h"
#include "sdk/analytics/analytics_client.h"
#include "sdk/crash_reporter/crash_reporter.h"

namespace corvane {

namespace {

// Function-local static: built on the first call and shared by every function in this file.
const foundation::Log& log() {
  static const foundation::Log instance("startup", "Startup");
  return instance;
}

// Replaces only empty members, so anything a caller supplied is kept. bootstrap and runStartup
// both call it, and the second call only sets members to the same defaults again.
void fillDefaults(StartupEnvironment& env) {
  if (!env.locator) env.locator = &foundation::getIt();
  if (!env.paths) env.paths = std::make_shared<platform::StandardPaths>();
  if (!env.preferences)
    env.preferences = [] {
      return platform::FilePreferences::open(platform::FilePreferences::defaultPath());
    };
  if (env.prefsKey.empty()) env.prefsKey = build_settings::kPrefsKey;
  if (!env.packageInfo)
    env.packageInfo = []() -> QCoro::Task<PackageInfo> {
      co_return PackageInfo{build_settings::kAppVersion, build_settings::kBuildNumber};
    };
  if (!env.initializeAnalytics)
    env.initializeAnalytics = []() -> QCoro::Task<void> {
      // The default analytics set-up only calls the client's instance accessor and then finishes
      // without suspending.
      sdk::AnalyticsClient::instance();
      co_return;
    };
  if (!env.tellUser)
    env.tellUser = [](const std::string& text) { std::fputs(text.c_str(), stderr); };
  if (!env.initializeBackend)
    env.initializeBackend =
        [](std::shared_ptr<EncryptedPreferences> preferences) -> QCoro::Task<void> {
      // Awaiting the started task makes a backend failure end this task, which initializeSdks then
      // catches through outcome.
      auto started = initializeSupabase(std::move(preferences));
      co_await std::move(started);
    };
}

// Names the step in the log and in every later crash report, so a start-up
// that ends there says where.
void enterStep(const std::string& step) {
  log().info("Start-up step: " + step);
  // With no crash reporter running, the step is only logged.
  if (auto client = sdk::CrashReporter::current()) {
    client->configureScope([&step](sdk::CrashScope& scope) {
      scope.setContext("startup", foundation::Json{{"step", step}});
    });
  }
}

// If the folder cannot be resolved, a generic phrase is used, so building the failure text cannot
// itself throw while failStep is handling an error.
std::string dataFolderOf(platform::Paths& paths) {
  try {
    return paths.applicationSupportFolder();
  } catch (...) {
    return "its data folder";
  }
}

// What the user reads when start-up fails: the step, the error and what to do.
std::string failureText(const std::string& step, const std::exception_ptr& error,
                        platform::Paths& paths) {
  std::string advice;
  try {
    // Rethrowing the stored error lets the catch clauses choose advice by its type.
    // StateStoreLocked is checked before the step name, so a locked store thrown in the "state
    // store" step gets the in-use advice, not the damaged-data advice.
    std::rethrow_exception(error);
  } catch (const StateStoreLocked&) {
    advice = "Another Tarvolt process is using its data in " + dataFolderOf(paths) +
             ". Quit it, or wait until it has ended, then start Tarvolt again.";
  } catch (...) {
    // Other errors choose advice by step name, so these strings must match exactly the names
    // runStartup passes to enterStep.
    if (step == "encrypted preferences")
      advice =
          "Its preferences could not be read. Make sure the file named above is yours and "
          "readable, or move it aside to start with default preferences, then start Tarvolt "
          "again.";
    else if (step == "state store")
      advice = "Its data in " + dataFolderOf(paths) +
               " could not be opened. Make sure the folder and its files are yours and can be "
               "written (a full or read-only disk cannot be used), then start Tarvolt again.";
    else
      advice = "Start Tarvolt again; if this keeps happening, report it with the log above.";
  }
  // Paths and errors quote outside text, which the terminal must not obey.
  return "Tarvolt could not start: the start-up step \"" + step +
         "\" failed: " + foundation::escapedControls(foundation::errorText(error)) + "\n" +
         foundation::escapedControls(advice) + "\n";
}

// Must be called inside a catch block, because it reports current_exception(). The order is: log,
// mark the crash scope failed, tell the user, then rethrow the same error. Because it never
// returns, runNoting never sets its completed flag.
[[noreturn]] void failStep(const std::string& step, const StartupEnvironment& env) {
  const std::exception_ptr error = std::current_exception();
  log().failure("Start-up step \"" + step + "\" failed: " + foundation::errorText(error), error);
  if (auto client = sdk::CrashReporter::current()) {
    client->configureScope([&step](sdk::CrashScope& scope) {
      scope.setContext("startup", foundation::Json{{"step", step}, {"failed", true}});
    });
  }
  // Dereferencing paths relies on fillDefaults having set it.
  env.tellUser(failureText(step, error, *env.paths));
  std::rethrow_exception(error);
}

// How one of the two concurrent SDK set-ups ended.
struct Outcome {
  std::exception_ptr error;
};

// Turns a task's exception into a value. Because of this, awaiting the analytics result cannot
// throw before the backend task has also been awaited.
QCoro::Task<Outcome> outcome(QCoro::Task<void> task) {
  Outcome result;
  try {
    co_await std::move(task);
  } catch (...) {
    result.error = std::current_exception();
  }
  co_return result;
}

QCoro::Task<void> initializeSdks(StartupEnvironment& env,
                                 std::shared_ptr<EncryptedPreferences> preferences) {
  // Both run at once; the wait ends when both have ended.
  auto analytics = outcome(env.initializeAnalytics());
  auto backend = outcome(env.initializeBackend(std::move(preferences)));
  const std::exception_ptr analyticsError = (co_await std::move(analytics)).error;
  const std::exception_ptr backendError = (co_await std::move(backend)).error;
  // If both fail, the analytics error is the one kept and the backend error is dropped.
  const std::exception_ptr first = analyticsError ? analyticsError : backendError;
  if (!first) co_return;
  // An error whose text contains "duplicate-app" ends the step normally. Example: analytics
  // succeeds and the backend throws that text, so nothing is rethrown. If analytics also failed
  // with another error, that analytics error is chosen as first and is rethrown.
  if (foundation::errorText(first).find("duplicate-app") != std::string::npos) {
    log().info("Firebase already initialized, skipping...");
    co_return;
  }
  std::rethrow_exception(first);
}

// The runner under the crash reporter, noting whether the steps completed.
QCoro::Task<void> runNoting(RootViewBuilder builder, StartupEnvironment env,
                            std::shared_ptr<bool> completed) {
  // completed is set only when runStartup returns normally; an error skips the assignment and
  // propagates to the crash reporter.
  auto running = runStartup(std::move(builder), std::move(env));
  co_await std::move(running);
  *completed = true;
}

}  // namespace

QCoro::Task<void> runStartup(RootViewBuilder builder, StartupEnvironment env) {
  fillDefaults(env);
  foundation::ServiceLocator& locator = *env.locator;
  // Declared outside the try block so the catch can name the step that threw. Each step = ...
  // inside an enterStep call updates it before that step's work begins.
  std::string step = "binding";
  try {
    enterStep(step);
    // The first step fails with a StateError when no QApplication exists yet, before any handler
    // or observer is installed.
    if (!QApplication::instance()) throw foundation::StateError("No application object");

    enterStep(step = "framework error handler");
    engine::setFrameworkErrorHandler(&handleFrameworkError);

    enterStep(step = "state-holder observer");
    foundation::setBlocObserver(std::make_shared<AppBlocObserver>());

    enterStep(step = "encrypted preferences");
    // env.preferences() is called inside this step, so a failure to open the preference file is
    // reported as "encrypted preferences".
    auto openingPrefs = EncryptedPreferences::open(env.preferences(), env.prefsKey);
    std::shared_ptr<EncryptedPreferences> preferences = co_await std::move(openingPrefs);

    enterStep(step = "analytics and backend");
    auto sdks = initializeSdks(env, preferences);
    co_await std::move(sdks);

    enterStep(step = "old state store cleanup");
    auto cleanup = cleanupOldHydratedStorage(env.paths);
    co_await std::move(cleanup);

    enterStep(step = "state store");
    auto opening = initializeHydratedStorage(env.paths);
    std::shared_ptr<StateStore> store = co_await std::move(opening);
    // The store is installed globally before configureDependencies runs.
    foundation::setHydratedStorage(store);

    enterStep(step = "dependencies");
    auto configuring = configureDependencies(locator, env.paths);
    co_await std::move(configuring);

    enterStep(step = "observability");
    // These locator lookups rely on registrations made in the "dependencies" step just before.
    Observability::setService(locator.get<ObservabilityService>());

    enterStep(step = "deep links");
    // The returned service is discarded; the call is made only for what obtaining it does.
    locator.get<DeepLinkService>();

    enterStep(step = "default hotkeys");
    // Start-up goes on without awaiting the registration, so a later failure in it does not end
    // start-up.
    foundation::detach(locator.get<HotkeyManagerService>()->registerDefaultHotkeys(),
                       "Registering the default hotkeys", "Startup");

    enterStep(step = "window");
    auto window = locator.get<WindowController>();
    auto bootstrapping = window->bootstrapWindow();
    co_await std::move(bootstrapping);

    enterStep(step = "root view");
    // builder is called only here, after the window has been bootstrapped.
    engine::Engine::instance().runApp(builder());
    log().info("Start-up complete");
    // Later reports are not start-up's.
    if (auto client = sdk::CrashReporter::current())
      client->configureScope([](sdk::CrashScope& scope) { scope.removeContext("startup"); });
  } catch (...) {
    // failStep rethrows, so this task ends with the failing step's error.
    failStep(step, env);
  }
}

// Fills defaults itself because it reads packageInfo before runStartup runs.
QCoro::Task<bool> bootstrap(RootViewBuilder builder, StartupEnvironment env) {
  // Step one: crash reporting first, so everything after runs under it.
  fillDefaults(env);
  std::optional<PackageInfo> package;
  try {
    auto reading = env.packageInfo();
    package = co_await std::move(reading);
    // An empty version is treated as no package info, so the release then carries neither a
    // version nor a build number.
    if (package->version.empty()) package.reset();
  } catch (...) {
    log().warning(
        "Failed to get package info for Sentry release tracking. Version info will not be "
        "included in Sentry events. Error: " +
        foundation::errorText(std::current_exception()));
  }
  const std::string release =
      crashReportRelease(package ? std::optional(package->version) : std::nullopt,
                         package ? std::optional(package->buildNumber) : std::nullopt);
  // The transport is copied out before env is moved into the runner lambda; reading env after the
  // move would see a moved-from object.
  auto transport = env.crashReportTransport;
  // The flag is shared with the runner, so its value outlives the lambda. bootstrap returns true
  // only when every step completed.
  auto completed = std::make_shared<bool>(false);
  auto running = sdk::CrashReporter::init(
      crashReportOptions(release),
      [builder = std::move(builder), env = std::move(env), completed]() mutable {
        return runNoting(std::move(builder), std::move(env), completed);
      },
      std::move(transport));
  co_await std::move(running);
  co_return *completed;
}

}  // namespace corvane
