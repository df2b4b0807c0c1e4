/*
 * Declares the channel-backed window manager: each public operation maps to one method of
 * window_manager_wire and goes through call, and host events arrive on the same channel and are
 * passed to listeners_.
 */
#pragma once

#include "engine/channels/method_channel.h"
#include "platform/listener_list.h"
#include "platform/window_manager/window_manager.h"

namespace platform {

// The window manager as a client of the host's window plug-in on the
// "window_manager" channel. UI thread only.
class ChannelWindowManager : public WindowManager {
 public:
  // On the engine's library-side messenger.
  ChannelWindowManager();
  // The channel is opened on `messenger` under kChannel and gets its event handler in the
  // constructor.
  explicit ChannelWindowManager(engine::BinaryMessenger& messenger);
  ~ChannelWindowManager() override;

  QCoro::Task<void> ensureInitialized() override;
  QCoro::Task<void> waitUntilReadyToShow(WindowOptions options, ReadyCallback callback) override;
  QCoro::Task<void> setSkipTaskbar(bool skip) override;
  QCoro::Task<void> setAsFrameless() override;
  QCoro::Task<void> setPreventClose(bool prevent) override;
  QCoro::Task<void> setHasShadow(bool hasShadow) override;
  QCoro::Task<void> setPosition(QPoint position) override;
  QCoro::Task<void> show() override;
  QCoro::Task<void> hide() override;
  QCoro::Task<bool> isVisible() override;
  QCoro::Task<void> setAlwaysOnTop(bool alwaysOnTop) override;
  QCoro::Task<void> setVisibleOnAllWorkspaces(bool visible, bool visibleOnFullScreen) override;
  QCoro::Task<void> destroy() override;

  void addListener(WindowListener* listener) override;
  void removeListener(WindowListener* listener) override;

 private:
  // Sends `method` with `arguments`, an empty value when the method takes none, and completes on
  // the reply.
  QCoro::Task<void> call(const char* method, engine::EncodableValue arguments = {});
  void onEvent(const std::string& name);

  engine::MethodChannel channel_;
  // Filled by addListener and removeListener and told by onEvent.
  ListenerList<WindowListener> listeners_;
};

}  // namespace platform
