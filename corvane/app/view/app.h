#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "foundation/stream/subscription.h"
#include "platform/window_manager/window_manager.h"

namespace corvane {

class AppRouter;
class ClipboardDetailCubit;
class HotkeyManagerService;
class ThemeController;
class TrayManagerService;
class WindowController;

// The application's view: wires the process to the window, the deep links,
// the tray and the hotkeys after the first frame, follows the settings'
// theme and shortcuts, and shows the router inside the feedback client. UI thread only.
class AppView : public QWidget, public platform::WindowListener {
 public:
  // The application's router is the process-wide one; tests bring their own.
  explicit AppView(AppRouter& router, QWidget* parent = nullptr);
  ~AppView() override;

  void onWindowBlur() override;
  void onWindowClose() override;

  ThemeController& themeController() const { return *theme_; }

 private:
  void afterFirstFrame();

  std::shared_ptr<TrayManagerService> tray_;
  std::shared_ptr<HotkeyManagerService> hotkeys_;
  std::shared_ptr<WindowController> windowController_;
  std::shared_ptr<ClipboardDetailCubit> detail_;
  std::shared_ptr<platform::WindowManager> windowManager_;
  ThemeController* theme_ = nullptr;
  std::optional<foundation::Subscription> deepLinkSubscription_;
  foundation::Subscription themeSubscription_;
  bool listeningToWindow_ = false;
};

// The root view start-up runs: makes the application-wide state holders
// available and shows the application's view. UI thread only.
class App : public QWidget {
 public:
  explicit App(QWidget* parent = nullptr);
  explicit App(AppRouter& router, QWidget* parent = nullptr);
  AppView& view() const { return *view_; }

 private:
  AppView* view_;
};

}  // namespace corvane
