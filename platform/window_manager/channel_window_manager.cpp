/*
 * Carries out WindowManager as method calls to the host's window plug-in over one MethodChannel.
 * Each operation sends its wire method with an argument map, and call completes it once the host's
 * reply arrives. The host's onEvent calls come back through the same channel and are passed on to
 * the added listeners.
 */
#include "platform/window_manager/channel_window_manager.h"

#include <algorithm>

#include "engine/engine.h"
#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"
#include "platform/window_manager/window_manager_wire.h"

namespace platform {

namespace wire = window_manager_wire;
using engine::EncodableMap;
using engine::EncodableValue;

ChannelWindowManager::ChannelWindowManager()
    : ChannelWindowManager(engine::Engine::instance().libraryMessenger()) {}

ChannelWindowManager::ChannelWindowManager(engine::BinaryMessenger& messenger)
    : channel_(wire::kChannel, messenger) {
  // The handler captures this; the destructor clears it so no call reaches a destroyed manager.
  channel_.setMethodCallHandler(
      [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        // Only onEvent is expected from the host; any other method is answered as not implemented.
        if (call.method != wire::kOnEvent) {
          result->notImplemented();
          return;
        }
        const EncodableValue* name = call.arguments.find(EncodableValue("eventName"));
        // A missing or non-text eventName is ignored, yet the call is still answered as
        // successful.
        if (name && name->isString()) onEvent(name->asString());
        result->success();
      });
}

ChannelWindowManager::~ChannelWindowManager() { channel_.setMethodCallHandler({}); }

// The host's reply value is awaited and dropped; only its arrival matters here.
QCoro::Task<void> ChannelWindowManager::call(const char* method, EncodableValue arguments) {
  auto reply = channel_.invokeMethod(method, std::move(arguments));
  co_await std::move(reply);
}

QCoro::Task<void> ChannelWindowManager::ensureInitialized() {
  return call(wire::kEnsureInitialized);
}

QCoro::Task<void> ChannelWindowManager::waitUntilReadyToShow(WindowOptions options,
                                                             ReadyCallback callback) {
  // Keys match the wire comment of kWaitUntilReadyToShow; e.g. a size of 800×600 sends "width":
  // 800 and "height": 600, and any style other than hidden goes as "normal".
  EncodableMap args{
      {"title", options.title},
      {"width", options.size.width()},
      {"height", options.size.height()},
      {"minimumWidth", options.minimumSize.width()},
      {"minimumHeight", options.minimumSize.height()},
      {"center", options.center},
      {"skipTaskbar", options.skipTaskbar},
      {"titleBarStyle", options.titleBarStyle == TitleBarStyle::hidden ? "hidden" : "normal"},
  };
  auto applied = call(wire::kWaitUntilReadyToShow, std::move(args));
  co_await std::move(applied);
  // Started only after the host has applied the options, and not awaited. A failure of the
  // callback goes to detach with its description instead of to this task's caller.
  if (callback) foundation::detach(callback(), "Preparing the window to be shown", "WindowManager");
}

QCoro::Task<void> ChannelWindowManager::setSkipTaskbar(bool skip) {
  return call(wire::kSetSkipTaskbar, EncodableMap{{"isSkipTaskbar", skip}});
}

QCoro::Task<void> ChannelWindowManager::setAsFrameless() { return call(wire::kSetAsFrameless); }

QCoro::Task<void> ChannelWindowManager::setPreventClose(bool prevent) {
  return call(wire::kSetPreventClose, EncodableMap{{"isPreventClose", prevent}});
}

QCoro::Task<void> ChannelWindowManager::setHasShadow(bool hasShadow) {
  return call(wire::kSetHasShadow, EncodableMap{{"hasShadow", hasShadow}});
}

QCoro::Task<void> ChannelWindowManager::setPosition(QPoint position) {
  return call(wire::kSetPosition, EncodableMap{{"x", position.x()}, {"y", position.y()}});
}

QCoro::Task<void> ChannelWindowManager::show() { return call(wire::kShow); }

QCoro::Task<void> ChannelWindowManager::hide() { return call(wire::kHide); }

QCoro::Task<bool> ChannelWindowManager::isVisible() {
  auto reply = channel_.invokeMethod(wire::kIsVisible);
  const EncodableValue visible = co_await std::move(reply);
  // Any reply that is not a boolean is treated as a host error.
  if (!visible.isBool())
    throw foundation::Exception("The host answered isVisible without a boolean");
  co_return visible.asBool();
}

QCoro::Task<void> ChannelWindowManager::setAlwaysOnTop(bool alwaysOnTop) {
  return call(wire::kSetAlwaysOnTop, EncodableMap{{"isAlwaysOnTop", alwaysOnTop}});
}

QCoro::Task<void> ChannelWindowManager::setVisibleOnAllWorkspaces(bool visible,
                                                                  bool visibleOnFullScreen) {
  return call(wire::kSetVisibleOnAllWorkspaces,
              EncodableMap{{"visible", visible}, {"visibleOnFullScreen", visibleOnFullScreen}});
}

QCoro::Task<void> ChannelWindowManager::destroy() { return call(wire::kDestroy); }

void ChannelWindowManager::addListener(WindowListener* listener) { listeners_.add(listener); }

void ChannelWindowManager::removeListener(WindowListener* listener) { listeners_.remove(listener); }

void ChannelWindowManager::onEvent(const std::string& name) {
  // Every listener is told; names other than blur, focus and close reach none of the callbacks.
  listeners_.tell([&name](WindowListener* l) {
    if (name == "blur") l->onWindowBlur();
    if (name == "focus") l->onWindowFocus();
    if (name == "close") l->onWindowClose();
  });
}

}  // namespace platform
