/*
 * Registers the history screen's state holders and the services under them, all as lazy
 * singletons. Each factory runs at the first get of its type and resolves its collaborators then,
 * building any that do not exist yet. Two holders take their collaborators as a Collaborators
 * aggregate. Its braced initializer is positional, so the arguments must follow the declared field
 * order. Within such a braced list the gets run left to right, which fixes the order in which
 * missing collaborators are built.
 */
#include "corvane/app/di/register_history.h"

#include "corvane/app/sidebar/presentation/sidebar_cubit.h"
#include "corvane/core/analytics/retention_tracker.h"
#include "corvane/core/clipboard_manager/base_clipboard_manager.h"
#include "corvane/core/domain/accessibility_repository.h"
#include "corvane/core/services/device_id_provider/device_id_provider.h"
#include "corvane/core/services/paste_to_app_service/paste_to_app_service.h"
#include "corvane/core/services/syntax_highlighter/syntax_highlight_service.h"
#include "corvane/features/clipboard/domain/repositories/clipboard_repository.h"
#include "corvane/features/clipboard/domain/retention/retention_cleanup_service.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/search_cubit.h"

namespace corvane {

using foundation::ServiceLocator;

void registerSidebarCubit(ServiceLocator& locator) {
  // No collaborators, so resolving it never builds anything else.
  locator.registerLazySingleton<SidebarCubit>([]() { return std::make_shared<SidebarCubit>(); });
}

void registerSyntaxHighlighter(ServiceLocator& locator) {
  locator.registerLazySingleton<SyntaxHighlighter>(
      []() { return std::make_shared<SyntaxHighlightService>(); });
}

void registerClipboardDetailCubit(ServiceLocator& locator) {
  locator.registerLazySingleton<ClipboardDetailCubit>([&locator]() {
    // Six positional fields. Swapping two arguments of compatible types would silently bind them
    // to the wrong fields, so keep the order matched to the struct.
    return std::make_shared<ClipboardDetailCubit>(ClipboardDetailCubit::Collaborators{
        locator.get<AccessibilityRepository>(), locator.get<BaseClipboardManager>(),
        locator.get<DeviceIdProvider>(), locator.get<LocalClipboardOutboxRepository>(),
        locator.get<LocalClipboardRepository>(), locator.get<PasteToAppService>()});
  });
}

void registerSearchCubit(ServiceLocator& locator) {
  locator.registerLazySingleton<SearchCubit>([&locator]() {
    // These are ordinary constructor arguments, so the order in which the three gets run is
    // unspecified. Nothing here may rely on one of them being built before another.
    return std::make_shared<SearchCubit>(locator.get<AuthRepository>(),
                                         locator.get<LocalClipboardRepository>(),
                                         locator.get<SettingsRepository>());
  });
}

void registerRetentionCleanupService(ServiceLocator& locator) {
  locator.registerLazySingleton<RetentionCleanupService>([&locator]() {
    // The implementation is registered under the RetentionCleanupService interface.
    // ClipboardCubit's factory resolves it by that interface, so it shares this instance.
    return std::make_shared<RetentionCleanupServiceImpl>(locator.get<LocalClipboardRepository>(),
                                                         locator.get<SettingsRepository>(),
                                                         locator.get<AuthRepository>());
  });
}

void registerClipboardCubit(ServiceLocator& locator) {
  locator.registerLazySingleton<ClipboardCubit>([&locator]() {
    // ClipboardRepository is resolved and discarded. This builds it, with its remote data source
    // and icon service, before any of the cubit's collaborators are resolved.
    locator.get<ClipboardRepository>();
    return std::make_shared<ClipboardCubit>(ClipboardCubit::Collaborators{
        locator.get<DeviceIdProvider>(), locator.get<AuthRepository>(),
        locator.get<BaseClipboardManager>(), locator.get<LocalClipboardRepository>(),
        locator.get<LocalClipboardOutboxRepository>(), locator.get<RetentionCleanupService>(),
        locator.get<RetentionTracker>(), locator.get<SettingsRepository>()});
  });
}

}  // namespace corvane
