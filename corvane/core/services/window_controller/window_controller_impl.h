#pragma once

#include <memory>

#include "corvane/core/platform/source_app/source_app_provider.h"
#include "corvane/core/services/window_controller/overlay_positioner.h"
#include "corvane/core/services/window_controller/window_controller.h"
#include "foundation/async/clock.h"
#include "platform/window_manager/window_manager.h"

namespace corvane {

// The window options: 800 x 500, centred, at least 800 x 500, skipped in the
// task bar, title "Tarvolt", title bar hidden.
platform::WindowOptions overlayWindowOptions();

// Drives the one window through the window manager and remembers the
// application that was in front when it was last shown. UI thread only.
class WindowControllerImpl : public WindowController {
 public:
  static constexpr foundation::Duration kFrontmostAppLimit = std::chrono::milliseconds(2500);

  WindowControllerImpl(std::shared_ptr<platform::WindowManager> windowManager,
                       std::shared_ptr<SourceAppProvider> sourceAppProvider,
                       std::shared_ptr<platform::ScreenRetriever> screens,
                       platform::WindowOptions options = overlayWindowOptions(),
                       std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

  QCoro::Task<void> initialize() override;
  QCoro::Task<void> bootstrapWindow() override;
  QCoro::Task<void> showAsOverlay() override;
  QCoro::Task<void> hide() override;
  QCoro::Task<void> toggle() override;
  QCoro::Task<void> setAlwaysOnTop(bool alwaysOnTop = true) override;
  QCoro::Task<void> setVisibleOnAllWorkspaces(bool visible = true) override;
  QCoro::Task<void> quit() override;
  QCoro::Task<void> dispose() override;
  const std::optional<SourceApp>& lastFrontmostApp() const override { return lastFrontmostApp_; }

  bool isInitialized() const { return initialized_; }
  const platform::WindowOptions& options() const { return options_; }

 private:
  QCoro::Task<void> rememberFrontmostApp();
  QCoro::Task<void> placeAndShow();
  QCoro::Task<void> prepareShown();

  bool initialized_ = false;
  std::shared_ptr<platform::WindowManager> windowManager_;
  std::shared_ptr<SourceAppProvider> sourceAppProvider_;
  const OverlayPositioner positioner_;
  platform::WindowOptions options_;
  std::shared_ptr<foundation::Clock> clock_;
  std::optional<SourceApp> lastFrontmostApp_;
};

}  // namespace corvane
