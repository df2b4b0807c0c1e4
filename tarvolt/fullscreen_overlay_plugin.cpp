/*
 * Serves the overlay channel against one target window, chosen on every call. The target is the
 * explicit window if it still exists, otherwise the first entry of the window list that can take
 * focus. The list defaults to Qt's top-level windows in creation order, though tests can pass
 * their own. Each method then passes the target to the OS services, which change its desktop
 * membership and level and bring it to the front.
 */
#include "tarvolt/fullscreen_overlay_plugin.h"

#include <QApplication>
#include <QWindow>

namespace tarvolt {

FullscreenOverlayPlugin::FullscreenOverlayPlugin(std::shared_ptr<OsServices> os, WindowList windows)
    : os_(std::move(os)), windows_(std::move(windows)) {}

void FullscreenOverlayPlugin::registerWithRegistrar(engine::PluginRegistrar& registrar,
                                                    std::shared_ptr<OsServices> os) {
  auto plugin = std::make_unique<FullscreenOverlayPlugin>(std::move(os));
  plugin->attach(registrar.messenger());
  registrar.addPlugin(std::move(plugin));
}

void FullscreenOverlayPlugin::attach(engine::BinaryMessenger& messenger) {
  engine::MethodChannel(kChannel, messenger)
      .setMethodCallHandler(
          [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            handleMethodCall(call, std::move(result));
          });
}

std::vector<QWidget*> FullscreenOverlayPlugin::applicationWindows() {
  // Qt keeps its native windows in creation order; its widget list has no order.
  std::vector<QWidget*> out;
  const auto widgets = QApplication::topLevelWidgets();
  // Each native window is paired with the widget that owns it, so widgets without a native window
  // are left out.
  for (QWindow* w : QGuiApplication::topLevelWindows())
    for (QWidget* widget : widgets)
      if (widget->windowHandle() == w) out.push_back(widget);
  return out;
}

bool FullscreenOverlayPlugin::canBecomeKeyWindow(const QWidget* window) {
  const Qt::WindowType type = window->windowType();
  // Tool windows, popups, windows that refuse focus and disabled windows never become the target.
  return (type == Qt::Window || type == Qt::Dialog) &&
         !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) && window->isEnabled();
}

QWidget* FullscreenOverlayPlugin::chooseWindow() const {
  // The QPointer is null once its widget is destroyed, so a deleted window falls back to the list.
  if (window) return window;
  for (QWidget* w : windows_())
    if (canBecomeKeyWindow(w)) return w;
  return nullptr;
}

void FullscreenOverlayPlugin::handleMethodCall(const engine::MethodCall& call,
                                               std::unique_ptr<engine::MethodResult> result) {
  QWidget* target = chooseWindow();
  // The target is checked before the method name, so even an unknown method answers NO_WINDOW when
  // no window qualifies.
  if (!target) {
    result->error("NO_WINDOW", "No suitable NSWindow found");
    return;
  }
  if (call.method == "setFullscreenOverlay") {
    // Missing or malformed arguments mean enabling: {"enabled": false} turns the overlay off,
    // while no arguments or a non-bool value turn it on.
    bool enabled = true;
    if (const auto* map = call.arguments.getIf<engine::EncodableMap>()) {
      bool textKeys = true;
      // A single non-string key disqualifies the whole map, and enabled then stays true.
      for (const auto& [key, value] : *map) textKeys = textKeys && key.isString();
      if (const auto* v = map->find("enabled"); textKeys && v && v->isBool()) enabled = v->asBool();
    }
    os_->setJoinsAllSpaces(target, enabled);
    os_->setStatusLevel(target, enabled);
    // Turning the overlay off does not raise the window or give it focus.
    if (enabled) os_->makeKeyAndOrderFront(target);
    result->success();
  } else if (call.method == "activate") {
    os_->makeKeyAndOrderFront(target);
    result->success();
  } else {
    result->notImplemented();
  }
}

}  // namespace tarvolt
