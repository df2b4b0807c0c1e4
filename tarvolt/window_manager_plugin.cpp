/*
 * Connects the library's window manager channel to the host's window: attach() installs a handler
 * that dispatches each method call by name, and the event filter installed in the constructor
 * turns close, activate and deactivate events into "close", "focus" and "blur" events sent back
 * over the same channel. preventClose_ is shared by both paths: setPreventClose sets it, the
 * filter reads it to ignore a close, and destroy clears it so its own close goes through. Events
 * are sent only after attach() has stored the messenger, and the destructor clears the handler
 * only if attach() ran.
 */
#include "tarvolt/window_manager_plugin.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>
#include <QTimer>

#include "engine/codec/platform_exception.h"
#include "foundation/async/detach.h"
#include "platform/window_manager/window_manager_wire.h"

namespace tarvolt {

namespace wire = platform::window_manager_wire;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// Non-map arguments give null, and callers treat a null result as an absent key, so each helper
// falls back to its default.
const EncodableValue* argument(const EncodableValue& arguments, const char* key) {
  return arguments.isMap() ? arguments.find(EncodableValue(key)) : nullptr;
}

bool boolArgument(const EncodableValue& arguments, const char* key, bool fallback) {
  const EncodableValue* v = argument(arguments, key);
  return v && v->isBool() ? v->asBool() : fallback;
}

// Doubles are truncated toward zero and 64-bit integers narrowed, so a width of 799.7 becomes 799.
int intArgument(const EncodableValue& arguments, const char* key, int fallback) {
  const EncodableValue* v = argument(arguments, key);
  if (v && v->isInt()) return int(v->asInt());
  if (v && v->isDouble()) return int(v->asDouble());
  return fallback;
}

// The library may not listen yet (or any more): an unanswered event is dropped.
QCoro::Task<void> deliver(engine::BinaryMessenger& messenger, std::string name) {
  try {
    // Only a missing handler on the library's side is swallowed; any other exception leaves the
    // coroutine for detach() to deal with.
    auto sent = engine::MethodChannel(wire::kChannel, messenger)
                    .invokeMethod(wire::kOnEvent, EncodableMap{{"eventName", name}});
    co_await std::move(sent);
  } catch (const engine::MissingPluginException&) {
  }
}

}  // namespace

WindowManagerPlugin::WindowManagerPlugin(std::shared_ptr<OsServices> os, QWidget* window, Quit quit)
    : os_(std::move(os)), window_(window), quit_(std::move(quit)) {
  window->installEventFilter(this);
}

WindowManagerPlugin::~WindowManagerPlugin() {
  // The handler captures this, so it is replaced by an empty one before the plug-in is gone.
  if (messenger_) engine::MethodChannel(wire::kChannel, *messenger_).setMethodCallHandler({});
}

void WindowManagerPlugin::defaultQuit() { QCoreApplication::quit(); }

void WindowManagerPlugin::attach(engine::BinaryMessenger& messenger) {
  messenger_ = &messenger;
  engine::MethodChannel(wire::kChannel, messenger)
      .setMethodCallHandler(
          [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            handleMethodCall(call, std::move(result));
          });
}

void WindowManagerPlugin::setFrameless() {
  // Returning early also keeps an already frameless, shown window from being shown again.
  if (window_->windowFlags().testFlag(Qt::FramelessWindowHint)) return;
  // Read before the flag changes, since the change itself hides the window.
  const bool shown = window_->isVisible();
  window_->setWindowFlag(Qt::FramelessWindowHint, true);
  // Changing the flags hides a shown window.
  if (shown) os_->makeKeyAndOrderFront(window_);
}

void WindowManagerPlugin::applyOptions(const EncodableValue& args) {
  QWidget* w = window_;
  if (const EncodableValue* title = argument(args, "title"); title && title->isString())
    w->setWindowTitle(QString::fromStdString(title->asString()));
  // X11 has no title bar without its frame: hidden means frameless, set now
  // so the first map is already undecorated.
  if (const EncodableValue* style = argument(args, "titleBarStyle");
      style && style->isString() && style->asString() == "hidden")
    setFrameless();
  // Full screen, maximized and minimized states are cleared so the resize below applies to a
  // normal window.
  w->setWindowState(w->windowState() &
                    ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
  // QSize::isEmpty is true when either side is zero or less, so a minimum is set only when both
  // are given: minimumWidth 400 alone gives 400x0 and is skipped.
  const QSize minimum(intArgument(args, "minimumWidth", 0), intArgument(args, "minimumHeight", 0));
  if (!minimum.isEmpty()) w->setMinimumSize(minimum);
  // A missing width or height keeps the window's current one.
  const QSize size(intArgument(args, "width", w->width()),
                   intArgument(args, "height", w->height()));
  w->resize(size);
  if (boolArgument(args, "center", false)) {
    if (const QScreen* screen = w->screen()) {
      // Uses the requested size, not the widget's size after resize, to place the window's top
      // left so it sits centered in the screen's available area.
      QRect frame(QPoint(), size);
      frame.moveCenter(screen->availableGeometry().center());
      w->move(frame.topLeft());
    }
  }
  if (boolArgument(args, "skipTaskbar", false)) os_->setSkipTaskbar(w, true);
}

void WindowManagerPlugin::handleMethodCall(const engine::MethodCall& call,
                                           std::unique_ptr<engine::MethodResult> result) {
  // window_ is a QPointer, so it reads null once the widget has been destroyed; every call then
  // fails.
  if (!window_) {
    result->error("NO_WINDOW", "The window is gone");
    return;
  }
  const std::string& m = call.method;
  const EncodableValue& args = call.arguments;
  // Nothing to set up here; the call only gets its success reply below.
  if (m == wire::kEnsureInitialized) {
  } else if (m == wire::kWaitUntilReadyToShow) {
    applyOptions(args);
  } else if (m == wire::kSetSkipTaskbar) {
    os_->setSkipTaskbar(window_, boolArgument(args, "isSkipTaskbar", true));
  } else if (m == wire::kSetAsFrameless) {
    setFrameless();
  } else if (m == wire::kSetPreventClose) {
    // A call without the argument turns prevention on.
    preventClose_ = boolArgument(args, "isPreventClose", true);
  } else if (m == wire::kSetHasShadow) {
    // Shadows of undecorated windows are the compositor's on X11: only kept.
    hasShadow_ = boolArgument(args, "hasShadow", true);
  } else if (m == wire::kSetPosition) {
    // A missing coordinate keeps the current one, so only x or only y can be moved.
    window_->move(intArgument(args, "x", window_->x()), intArgument(args, "y", window_->y()));
  } else if (m == wire::kShow) {
    os_->makeKeyAndOrderFront(window_);
  } else if (m == wire::kHide) {
    os_->orderOut(window_);
  } else if (m == wire::kIsVisible) {
    // What the user sees: a window shown but not yet mapped is not there for
    // them, so the toggle shows it instead of hiding it.
    result->success(os_->isOnScreen(window_));
    // The reply was already sent with a value; falling through would answer a second time.
    return;
  } else if (m == wire::kSetAlwaysOnTop) {
    os_->setStatusLevel(window_, boolArgument(args, "isAlwaysOnTop", true));
  } else if (m == wire::kSetVisibleOnAllWorkspaces) {
    // X11 has no separate full-screen spaces: sticky covers them.
    os_->setJoinsAllSpaces(window_, boolArgument(args, "visible", true));
  } else if (m == wire::kDestroy) {
    // Cleared first so the event filter lets this close through instead of ignoring it and
    // reporting "close" back.
    preventClose_ = false;
    window_->close();
    // After the reply has gone out: the window ends, and with it the application.
    QTimer::singleShot(0, this, [this]() { quit_(); });
  } else {
    // Returns so the call is not also answered with success.
    result->notImplemented();
    return;
  }
  // Each handled method other than isVisible ends here with a single reply carrying no value.
  result->success();
}

void WindowManagerPlugin::sendEvent(const char* name) {
  // Before attach() the event has nowhere to go and is dropped.
  if (messenger_)
    foundation::detach(deliver(*messenger_, name), "Sending a window event", "WindowManagerPlugin");
}

bool WindowManagerPlugin::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::Close:
      // Ignoring the event and returning true keeps the window open; the library hears "close" and
      // decides, for example by calling destroy.
      if (preventClose_) {
        event->ignore();
        sendEvent("close");
        return true;
      }
      break;
    case QEvent::WindowActivate:
      sendEvent("focus");
      break;
    case QEvent::WindowDeactivate:
      sendEvent("blur");
      break;
    default:
      break;
  }
  // Returning false lets the window handle activation and unprevented closes as usual.
  return false;
}

}  // namespace tarvolt
