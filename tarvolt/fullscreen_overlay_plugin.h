#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "engine/channels/method_channel.h"
#include "engine/plugins/plugin.h"
#include "engine/plugins/plugin_registrar.h"
#include "tarvolt/os/os_services.h"

namespace tarvolt {

// Answers "tarvolt/window_overlay": turns a window into an overlay on every
// desktop above other windows, or back, and brings it to the front.
class FullscreenOverlayPlugin : public engine::Plugin {
 public:
  static constexpr const char* kChannel = "tarvolt/window_overlay";
  using WindowList = std::function<std::vector<QWidget*>()>;

  explicit FullscreenOverlayPlugin(std::shared_ptr<OsServices> os,
                                   WindowList windows = applicationWindows);

  // Opens the channel on the registrar's messenger and hands the registrar a
  // new instance as the channel's handler.
  static void registerWithRegistrar(engine::PluginRegistrar& registrar,
                                    std::shared_ptr<OsServices> os);
  // Attaches this instance to the channel (the registrar must keep it alive).
  void attach(engine::BinaryMessenger& messenger);

  void handleMethodCall(const engine::MethodCall& call,
                        std::unique_ptr<engine::MethodResult> result);

  // The top-level windows in creation order.
  static std::vector<QWidget*> applicationWindows();
  // A normal window or dialog that accepts focus.
  static bool canBecomeKeyWindow(const QWidget* window);

  // Takes precedence over the window list while it lives; nothing sets it here.
  QPointer<QWidget> window;

 private:
  QWidget* chooseWindow() const;

  std::shared_ptr<OsServices> os_;
  WindowList windows_;
};

}  // namespace tarvolt
