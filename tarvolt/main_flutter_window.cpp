#include "tarvolt/main_flutter_window.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "tarvolt/fullscreen_overlay_plugin.h"
#include "tarvolt/window_manager_plugin.h"

namespace tarvolt {

MainFlutterWindow::MainFlutterWindow(engine::Engine& engine, std::shared_ptr<OsServices> os,
                                     std::optional<std::string> initialLink,
                                     std::shared_ptr<foundation::Clock> clock)
    : os_(std::move(os)), clock_(std::move(clock)) {
  awake(engine, std::move(initialLink));
}

MainFlutterWindow::~MainFlutterWindow() {
  engine_->setRootViewHost({});
  globalClickMonitor_.reset();
}

void MainFlutterWindow::awake(engine::Engine& engine, std::optional<std::string> initialLink) {
  setObjectName("MainFlutterWindow");
  setWindowTitle("Tarvolt");
  resize(800, 500);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // A native window from the start, so ordering and levels apply while hidden.
  winId();

  // The platform facilities live in the library; the host's own plug-in is
  // the deep-link end, which hands over the launch link and later ones.
  auto deepLinks = std::make_unique<DeepLinkPlugin>(std::move(initialLink));
  engine::PluginRegistrar& linkRegistrar =
      engine.pluginRegistry().registrarForPlugin("DeepLinkPlugin");
  deepLinks->attach(linkRegistrar.messenger());
  deepLinks_ = deepLinks.get();
  linkRegistrar.addPlugin(std::move(deepLinks));

  engine::PluginRegistrar& overlayRegistrar =
      engine.pluginRegistry().registrarForPlugin("FullscreenOverlayPlugin");
  auto overlay = std::make_unique<FullscreenOverlayPlugin>(os_);
  overlay->attach(overlayRegistrar.messenger());
  overlayRegistrar.addPlugin(std::move(overlay));

  // The library's window manager drives this window through it.
  engine::PluginRegistrar& windowRegistrar =
      engine.pluginRegistry().registrarForPlugin("WindowManagerPlugin");
  auto windowManager = std::make_unique<WindowManagerPlugin>(os_, this);
  windowManager->attach(windowRegistrar.messenger());
  windowRegistrar.addPlugin(std::move(windowManager));

  frontmostApp_ = std::make_unique<FrontmostAppChannel>(os_, engine.hostMessenger());
  accessibility_ = std::make_unique<AccessibilityChannel>(os_, engine.hostMessenger());
  pasteToApp_ = std::make_unique<PasteToAppChannel>(os_, engine.hostMessenger(), clock_);

  globalClickMonitor_ = std::make_unique<OutsideClickMonitor>(os_, this);

  engine_ = &engine;
  engine.setRootViewHost([this](QWidget* view) { setRootView(view); });
}

void MainFlutterWindow::showEvent(QShowEvent* event) {
  // Still before the window manager has made us the active window.
  if (!event->spontaneous()) os_->rememberFrontmostWindow();
  QWidget::showEvent(event);
}

void MainFlutterWindow::setRootView(QWidget* view) {
  view->setParent(this);
  layout_->addWidget(view);
}

}  // namespace tarvolt
