#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "engine/channels/method_channel.h"
#include "engine/plugins/plugin.h"
#include "tarvolt/os/os_services.h"

namespace tarvolt {

// The host end of the library's window manager ("window_manager"): applies
// the options and flags to the host's one window while it is still hidden, so
// the first show maps it undecorated, on every desktop and above others as
// asked; reports blur, focus and prevented closes back. UI thread only.
class WindowManagerPlugin : public QObject, public engine::Plugin {
  Q_OBJECT
 public:
  using Quit = std::function<void()>;

  WindowManagerPlugin(std::shared_ptr<OsServices> os, QWidget* window, Quit quit = defaultQuit);
  ~WindowManagerPlugin() override;

  // Answers the channel on the messenger (which must outlive this plug-in).
  void attach(engine::BinaryMessenger& messenger);
  void handleMethodCall(const engine::MethodCall& call,
                        std::unique_ptr<engine::MethodResult> result);

  bool preventsClose() const { return preventClose_; }
  bool hasShadow() const { return hasShadow_; }

  static void defaultQuit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyOptions(const engine::EncodableValue& arguments);
  void setFrameless();
  void sendEvent(const char* name);

  std::shared_ptr<OsServices> os_;
  QPointer<QWidget> window_;
  Quit quit_;
  engine::BinaryMessenger* messenger_ = nullptr;
  bool preventClose_ = false;
  bool hasShadow_ = false;
};

}  // namespace tarvolt
