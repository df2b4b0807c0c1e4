#include "corvane/app/di/register_host.h"

#include "corvane/core/clipboard_manager/impl/flutter_clipboard_manager.h"
#include "corvane/core/platform/source_app/method_channel_source_app_provider.h"
#include "corvane/core/services/cache_service/cache_names.h"
#include "corvane/core/services/cache_service/json_serializer.h"
#include "corvane/core/services/paste_to_app_service/method_channel_paste_to_app_service.h"
#include "corvane/core/services/source_app_icon_service/source_app_icon_service.h"
#include "corvane/features/accessibility/data/accessibility_repository_impl.h"
#include "corvane/features/accessibility/data/method_channel_accessibility_data_source.h"
#include "corvane/features/accessibility/presentation/accessibility_cubit.h"
#include "platform/clipboard/qt_clipboard_access.h"
#include "platform/clipboard/qt_clipboard_watcher.h"
#include "platform/clipboard/x11_clipboard.h"

#include <QGuiApplication>

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kClipboardLog("clipboard", "FlutterClipboardManager");

// A cached name comes back with the icon the icon cache holds for the same id
// now; without one it keeps the icon it has.
QCoro::Task<SourceAppModel> withCachedIcon(std::shared_ptr<CacheService<foundation::Bytes>> icons,
                                           SourceAppModel model) {
  auto lookup = icons->get(model.bundleId);
  auto icon = co_await std::move(lookup);
  co_return model.copyWith(std::move(icon));
}

struct ClipboardEnds {
  std::shared_ptr<platform::ClipboardAccess> access;
  std::shared_ptr<platform::ClipboardWatcher> watcher;
};

// On X11 the reads go through a connection of their own, off the UI thread;
// elsewhere (tests on the offscreen platform) through Qt.
ClipboardEnds clipboardEnds() {
  if (QGuiApplication::platformName() == "xcb") {
    try {
      auto reader = std::make_shared<platform::X11ClipboardReader>();
      return {std::make_shared<platform::X11ClipboardAccess>(reader),
              std::make_shared<platform::X11ClipboardWatcher>(reader)};
    } catch (...) {
      kClipboardLog.warning("Reading the clipboard through Qt: " +
                            foundation::errorText(std::current_exception()));
    }
  }
  return {std::make_shared<platform::QtClipboardAccess>(),
          std::make_shared<platform::QtClipboardWatcher>()};
}

}  // namespace

// PasteToAppService → MethodChannelPasteToAppService, lazy singleton.
void registerPasteToAppService(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<PasteToAppService>(
      []() { return std::make_shared<MethodChannelPasteToAppService>(); });
}

// AccessibilityDataSource → MethodChannelAccessibilityDataSource, lazy singleton.
void registerAccessibilityDataSource(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<AccessibilityDataSource>(
      []() { return std::make_shared<MethodChannelAccessibilityDataSource>(); });
}

// AccessibilityRepository → AccessibilityRepositoryImpl, lazy singleton.
void registerAccessibilityRepository(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<AccessibilityRepository>([&locator]() {
    return std::make_shared<AccessibilityRepositoryImpl>(
        std::make_shared<foundation::StreamController<bool>>(),
        locator.get<AccessibilityDataSource>());
  });
}

// AccessibilityCubit, lazy singleton.
void registerAccessibilityCubit(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<AccessibilityCubit>([&locator]() {
    return std::make_shared<AccessibilityCubit>(locator.get<AccessibilityRepository>());
  });
}

// CacheSerializer<SourceAppModel, std::string> → JsonSerializer of the plain
// JSON form with the icon cache's icon put back after each read; lazy singleton.
void registerSourceAppJsonSerializer(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<CacheSerializer<SourceAppModel, std::string>>([&locator]() {
    auto icons = locator.get<CacheService<foundation::Bytes>>(kIconCacheName);
    return std::make_shared<JsonSerializer<SourceAppModel>>(
        [](const foundation::Json& json) { return SourceAppModel::fromJson(json); },
        [](const SourceAppModel& model) { return model.toJson(); },
        [icons](SourceAppModel model) { return withCachedIcon(icons, std::move(model)); });
  });
}

// SourceAppIconService, lazy singleton over the "iconCache".
void registerSourceAppIconService(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<SourceAppIconService>([&locator]() {
    return std::make_shared<SourceAppIconService>(
        locator.get<CacheService<foundation::Bytes>>(kIconCacheName));
  });
}

// SourceAppProvider → MethodChannelSourceAppProvider, lazy singleton.
void registerSourceAppProvider(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<SourceAppProvider>([&locator]() {
    auto sourceAppCache = locator.get<CacheService<SourceAppModel>>(kSourceAppCacheName);
    auto iconCache = locator.get<CacheService<foundation::Bytes>>(kIconCacheName);
    return std::make_shared<MethodChannelSourceAppProvider>(std::move(sourceAppCache),
                                                            std::move(iconCache));
  });
}

// BaseClipboardManager → FlutterClipboardManager, lazy singleton; initialised
// right after it is made (the clipboard is followed from then on).
void registerBaseClipboardManager(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<BaseClipboardManager>([&locator]() {
    auto ends = clipboardEnds();
    auto manager = std::make_shared<FlutterClipboardManager>(
        locator.get<SourceAppProvider>(), std::move(ends.access), std::move(ends.watcher),
        std::make_shared<foundation::StreamController<ClipboardData>>());
    manager->initialize();
    return manager;
  });
}

}  // namespace corvane
