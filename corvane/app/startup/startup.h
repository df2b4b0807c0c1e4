#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include "corvane/core/services/package_info/package_info.h"

#include <qcoro/qcorotask.h>

#include "foundation/di/service_locator.h"
#include "platform/paths/paths.h"
#include "platform/prefs/preferences.h"
#include "sdk/transport/http_transport.h"

class QWidget;

namespace corvane {

class EncryptedPreferences;

// What start-up works on. Every member left empty takes the real one; tests
// put in their own folders, preferences and outside services.
struct StartupEnvironment {
  foundation::ServiceLocator* locator = nullptr;  // getIt()
  std::shared_ptr<platform::Paths> paths;
  std::function<std::shared_ptr<platform::Preferences>()> preferences;
  std::string prefsKey;
  std::function<QCoro::Task<PackageInfo>()> packageInfo;
  std::function<QCoro::Task<void>()> initializeAnalytics;
  std::function<QCoro::Task<void>(std::shared_ptr<EncryptedPreferences>)> initializeBackend;
  std::shared_ptr<sdk::HttpTransport> crashReportTransport;
  // Where the user reads why start-up failed (standard error).
  std::function<void(const std::string& text)> tellUser;
};

using RootViewBuilder = std::function<QWidget*()>;

// Sets up crash reporting and runs the start-up steps under it; the root
// view the builder gives runs last. An error of a step ends start-up: it is
// logged with the step's name, carried by the crash report ("startup"
// context), reported by the crash-report client, and the user is told which
// step failed and what to do. Gives whether start-up completed. UI thread only.
QCoro::Task<bool> bootstrap(RootViewBuilder builder, StartupEnvironment environment = {});

// The steps that run under the crash reporter, in their order.
QCoro::Task<void> runStartup(RootViewBuilder builder, StartupEnvironment environment);

}  // namespace corvane
