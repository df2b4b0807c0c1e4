/*
 * Fills a locator by hand with the fakes of a shared HistoryFixture, then runs the history
 * feature's registration functions against it and checks what they produce. Each state holder
 * resolves to one instance per locator. The sidebar and clipboard holders are registered but not
 * built until first asked for. Building the clipboard holder also builds the retention cleanup
 * service. The fixture's pending work is settled before the holders opened for the checks are
 * closed.
 */
#include <gtest/gtest.h>

#include "corvane/app/di/register_history.h"
#include "corvane/app/sidebar/presentation/sidebar_cubit.h"
#include "corvane/core/services/syntax_highlighter/syntax_highlighter.h"
#include "corvane/features/clipboard/domain/repositories/clipboard_repository.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/search_cubit.h"
#include "tests/corvane/features/history/history_fixture.h"

using namespace corvane;

TEST(RegisterHistory, RowsResolveToOneInstanceEach) {
  history_test::HistoryFixture f;
  foundation::ServiceLocator locator;
  // Each dependency the registration functions look up is put in first as a ready singleton, so
  // the holders built below can resolve them.
  locator.registerSingleton<AccessibilityRepository>(
      std::make_shared<test_fakes::FakeAccessibilityRepository>());
  locator.registerSingleton<BaseClipboardManager>(f.manager);
  locator.registerSingleton<DeviceIdProvider>(f.deviceId);
  locator.registerSingleton<LocalClipboardOutboxRepository>(f.outbox);
  locator.registerSingleton<LocalClipboardRepository>(f.store);
  locator.registerSingleton<PasteToAppService>(
      std::make_shared<test_fakes::FakePasteToAppService>());
  locator.registerSingleton<AuthRepository>(f.auth);
  locator.registerSingleton<SettingsRepository>(f.settings);
  locator.registerSingleton<RetentionTracker>(f.tracker);
  locator.registerSingleton<ClipboardRepository>(std::make_shared<ClipboardRepository>());

  registerSidebarCubit(locator);
  registerSyntaxHighlighter(locator);
  registerClipboardDetailCubit(locator);
  registerSearchCubit(locator);
  registerRetentionCleanupService(locator);
  registerClipboardCubit(locator);
  // Finding each lazy holder in the registration order shows it was registered, even though
  // isReady still reports the clipboard holder as unbuilt.
  for (const char* lazy : {"corvane::SidebarCubit", "corvane::ClipboardCubit"}) {
    const auto order = locator.registrationOrder();
    EXPECT_NE(std::find(order.begin(), order.end(), lazy), order.end()) << lazy;
  }
  EXPECT_FALSE(locator.isReady<ClipboardCubit>()) << "lazy";

  // Two lookups of the same type return the same pointer, which shows these rows are singletons
  // and not factories that build afresh on each get.
  EXPECT_EQ(locator.get<ClipboardCubit>(), locator.get<ClipboardCubit>());
  EXPECT_EQ(locator.get<ClipboardDetailCubit>(), locator.get<ClipboardDetailCubit>());
  EXPECT_EQ(locator.get<SearchCubit>(), locator.get<SearchCubit>());
  EXPECT_TRUE(locator.get<SidebarCubit>()->state());
  // The input is three lines of arrow-function and constant declarations, which the highlighter
  // has to classify as code.
  EXPECT_TRUE(locator.get<SyntaxHighlighter>()->isCode(
      "const first = () => 1;\nconst second = () => 2;\nconst third = 3;"));
  EXPECT_TRUE(locator.isReady<RetentionCleanupService>()) << "the clipboard holder resolved it";
  // Pending fixture work is settled before the holders are closed, so nothing is still running
  // against them.
  f.settle();
  locator.get<ClipboardCubit>()->close();
  locator.get<SearchCubit>()->close();
}
