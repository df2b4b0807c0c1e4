/*
 * Implements the overlay window controller on top of the platform window manager. bootstrapWindow
 * hands the options to the window manager; once the window is ready to show, prepareShown
 * configures taskbar skipping, frameless, close prevention and shadow, then calls showAsOverlay.
 * showAsOverlay remembers the frontmost application under a timeout, then places the window
 * through OverlayPositioner, shows it and pins it on all workspaces and on top. setAlwaysOnTop,
 * setVisibleOnAllWorkspaces, toggle and showAsOverlay log and swallow failures. hide logs and
 * rethrows, while initialize, bootstrapWindow and quit pass failures on unlogged.
 */
#include "corvane/core/services/window_controller/window_controller_impl.h"

#include "corvane/core/clipboard_manager/with_timeout.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog("window", "WindowController");

void logFailure(const std::string& text, const std::exception_ptr& e) {
  kLog.error(text, e, foundation::stackTraceOf(e));
}

}  // namespace

// The minimum size equals the initial size, the same overlay size that OverlayPositioner centres
// against.
platform::WindowOptions overlayWindowOptions() {
  platform::WindowOptions options;
  options.size = QSize(kOverlayWidth, kOverlayHeight);
  options.center = true;
  options.minimumSize = QSize(kOverlayWidth, kOverlayHeight);
  options.skipTaskbar = true;
  options.title = "Tarvolt";
  options.titleBarStyle = platform::TitleBarStyle::hidden;
  return options;
}

WindowControllerImpl::WindowControllerImpl(std::shared_ptr<platform::WindowManager> windowManager,
                                           std::shared_ptr<SourceAppProvider> sourceAppProvider,
                                           std::shared_ptr<platform::ScreenRetriever> screens,
                                           platform::WindowOptions options,
                                           std::shared_ptr<foundation::Clock> clock)
    : windowManager_(std::move(windowManager)),
      sourceAppProvider_(std::move(sourceAppProvider)),
      positioner_(std::move(screens)),
      options_(std::move(options)),
      clock_(std::move(clock)) {}

QCoro::Task<void> WindowControllerImpl::initialize() {
  // Runs only once it has succeeded: the flag is set only after ensureInitialized completes, so a
  // failure leaves it false and a later call tries again.
  if (initialized_) co_return;
  auto ready = windowManager_->ensureInitialized();
  co_await std::move(ready);
  initialized_ = true;
}

QCoro::Task<void> WindowControllerImpl::prepareShown() {
  auto skip = windowManager_->setSkipTaskbar(true);
  co_await std::move(skip);
  auto frameless = windowManager_->setAsFrameless();
  co_await std::move(frameless);
  auto preventClose = windowManager_->setPreventClose(true);
  co_await std::move(preventClose);
  auto shadow = windowManager_->setHasShadow(true);
  co_await std::move(shadow);
  // Showing comes last, after taskbar, frame, close and shadow are configured.
  auto shown = showAsOverlay();
  co_await std::move(shown);
}

QCoro::Task<void> WindowControllerImpl::bootstrapWindow() {
  // The callback captures this, so the controller must outlive the window manager's wait.
  auto ready = windowManager_->waitUntilReadyToShow(options_, [this]() { return prepareShown(); });
  co_await std::move(ready);
}

QCoro::Task<void> WindowControllerImpl::rememberFrontmostApp() {
  // A slow or failing query never keeps the window from showing; the
  // remembered application then stays what it was.
  try {
    // The query is bounded by kFrontmostAppLimit (2.5 s) on the injected clock; a timeout or an
    // error leaves lastFrontmostApp_ untouched.
    auto query = withTimeout(sourceAppProvider_->getFrontmostApp(), kFrontmostAppLimit, clock_);
    lastFrontmostApp_ = co_await std::move(query);
  } catch (...) {
  }
}

QCoro::Task<void> WindowControllerImpl::placeAndShow() {
  // The position is set before show; all-workspaces visibility and always-on-top are applied after
  // the window is shown.
  auto placing = positioner_.computeTopCenterPosition();
  const QPoint position = co_await std::move(placing);
  auto move = windowManager_->setPosition(position);
  co_await std::move(move);
  auto show = windowManager_->show();
  co_await std::move(show);
  auto everywhere = windowManager_->setVisibleOnAllWorkspaces(true, true);
  co_await std::move(everywhere);
  auto onTop = windowManager_->setAlwaysOnTop(true);
  co_await std::move(onTop);
}

QCoro::Task<void> WindowControllerImpl::showAsOverlay() {
  auto remember = rememberFrontmostApp();
  // Runs before the window is shown, so the query sees the application that was in front of it.
  co_await std::move(remember);
  try {
    auto shown = placeAndShow();
    co_await std::move(shown);
  } catch (...) {
    logFailure("Failed to show window as overlay", std::current_exception());
  }
}

QCoro::Task<void> WindowControllerImpl::hide() {
  // Cleared before anything is awaited, so even a failed hide forgets the application.
  lastFrontmostApp_.reset();
  try {
    // Leaves the all-workspaces mode before hiding; a failure here skips the hide itself.
    auto ownSpace = windowManager_->setVisibleOnAllWorkspaces(false, true);
    co_await std::move(ownSpace);
    auto hidden = windowManager_->hide();
    co_await std::move(hidden);
    kLog.info("Window hidden");
  } catch (...) {
    logFailure("Failed to hide window", std::current_exception());
    // Rethrown after logging; toggle catches it and logs it a second time.
    throw;
  }
}

QCoro::Task<void> WindowControllerImpl::toggle() {
  try {
    auto query = windowManager_->isVisible();
    // A failure of isVisible or of hide is logged here; showAsOverlay already swallows its own
    // failures.
    const bool visible = co_await std::move(query);
    if (visible) {
      auto hidden = hide();
      co_await std::move(hidden);
    } else {
      auto shown = showAsOverlay();
      co_await std::move(shown);
    }
  } catch (...) {
    logFailure("Failed to toggle window", std::current_exception());
  }
}

QCoro::Task<void> WindowControllerImpl::setAlwaysOnTop(bool alwaysOnTop) {
  try {
    auto set = windowManager_->setAlwaysOnTop(alwaysOnTop);
    co_await std::move(set);
  } catch (...) {
    logFailure("Failed to set always-on-top", std::current_exception());
  }
}

QCoro::Task<void> WindowControllerImpl::setVisibleOnAllWorkspaces(bool visible) {
  try {
    auto set = windowManager_->setVisibleOnAllWorkspaces(visible, true);
    co_await std::move(set);
  } catch (...) {
    logFailure("Failed to set visible on all workspaces", std::current_exception());
  }
}

QCoro::Task<void> WindowControllerImpl::quit() {
  // The close prevention set in prepareShown is lifted before destroy; a failure at any step stops
  // the remaining steps.
  auto allowClose = windowManager_->setPreventClose(false);
  co_await std::move(allowClose);
  auto destroyed = windowManager_->destroy();
  co_await std::move(destroyed);
  auto disposed = dispose();
  co_await std::move(disposed);
}

// Nothing to release; quit still awaits it last.
QCoro::Task<void> WindowControllerImpl::dispose() { co_return; }

}  // namespace corvane
