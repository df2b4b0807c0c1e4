/*
 * Runs the window-related registration functions against a locator that holds only a fake
 * source-application provider, and checks that each row is a lazy singleton. Resolving the hotkey
 * service starts its initialisation, which has finished once pending events are flushed. Resolving
 * the window controller also builds the window manager it is made from. The controller's options
 * are checked for its title and for a size and minimum size of 800 by 500.
 */
#include <gtest/gtest.h>

#include "corvane/app/di/register_window.h"
#include "corvane/core/services/hotkey_manager/hotkey_manager_service_impl.h"
#include "corvane/core/services/share_service/share_plus_service.h"
#include "corvane/core/services/window_controller/window_controller_impl.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_paths.h"
#include "tests/fakes/fake_source_app_provider.h"
#include "tests/fakes/fake_window_manager.h"
#include "tests/support/temp_dir.h"

using namespace corvane;

TEST(RegisterWindow, RowsAreLazySingletonsAndStartTheirInitialisation) {
  foundation::CapturingLogSink log;
  test_support::TempDir dir;
  foundation::ServiceLocator locator;
  locator.registerSingleton<SourceAppProvider>(
      std::make_shared<test_fakes::FakeSourceAppProvider>());
  registerWindowManager(locator);
  registerHotkeyManagerService(locator);
  // Both directories of the fake paths point at the one temporary directory.
  registerShareService(locator, std::make_shared<platform::FakePaths>(dir.path(), dir.path()));
  registerWindowController(locator);
  EXPECT_FALSE(locator.isReady<platform::WindowManager>());
  EXPECT_FALSE(locator.isReady<WindowController>());
  EXPECT_FALSE(locator.isReady<HotkeyManagerService>());
  EXPECT_FALSE(locator.isReady<ShareService>());

  auto share = locator.get<ShareService>();
  // The ShareService row resolves to the SharePlusService implementation, and a second get returns
  // the same instance.
  EXPECT_TRUE(std::dynamic_pointer_cast<SharePlusService>(share));
  EXPECT_EQ(share, locator.get<ShareService>());

  auto hotkeys =
      std::dynamic_pointer_cast<HotkeyManagerServiceImpl>(locator.get<HotkeyManagerService>());
  ASSERT_TRUE(hotkeys);
  // Flushing runs the initialisation the factory queued, so isInitialized can report true below.
  foundation::flushEvents();
  EXPECT_TRUE(hotkeys->isInitialized()) << "initialize was started by the factory";
  EXPECT_TRUE(hotkeys->registered().empty());

  auto controller =
      std::dynamic_pointer_cast<WindowControllerImpl>(locator.get<WindowController>());
  ASSERT_TRUE(controller);
  EXPECT_TRUE(locator.isReady<platform::WindowManager>()) << "built with the controller";
  EXPECT_EQ(controller->options().title, "Tarvolt");
  EXPECT_EQ(controller->options().size, QSize(800, 500));
  EXPECT_EQ(controller->options().minimumSize, QSize(800, 500));
  // A freshly built controller has recorded no frontmost application yet.
  EXPECT_FALSE(controller->lastFrontmostApp());
  // Events the controller queued while it was built are flushed before the locator and the
  // temporary directory go out of scope.
  foundation::flushEvents();
}
