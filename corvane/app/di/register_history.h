#pragma once

#include "foundation/di/service_locator.h"

namespace corvane {

// Registrations run on the UI thread, like every use of the locator.

// SidebarCubit, initial state unfolded, restored from the state store; lazy singleton.
void registerSidebarCubit(foundation::ServiceLocator& locator);

// SyntaxHighlighter as SyntaxHighlightService (a constant); lazy singleton.
void registerSyntaxHighlighter(foundation::ServiceLocator& locator);

// ClipboardDetailCubit over AccessibilityRepository, BaseClipboardManager,
// DeviceIdProvider, LocalClipboardOutboxRepository, LocalClipboardRepository and
// PasteToAppService; lazy singleton.
void registerClipboardDetailCubit(foundation::ServiceLocator& locator);

// SearchCubit over AuthRepository, LocalClipboardRepository and SettingsRepository;
// lazy singleton.
void registerSearchCubit(foundation::ServiceLocator& locator);

// RetentionCleanupService as RetentionCleanupServiceImpl over
// LocalClipboardRepository, SettingsRepository and AuthRepository; lazy singleton.
void registerRetentionCleanupService(foundation::ServiceLocator& locator);

// ClipboardCubit over DeviceIdProvider, AuthRepository, BaseClipboardManager,
// LocalClipboardRepository, LocalClipboardOutboxRepository, RetentionCleanupService,
// RetentionTracker and SettingsRepository; also resolves ClipboardRepository; lazy singleton.
void registerClipboardCubit(foundation::ServiceLocator& locator);

}  // namespace corvane
