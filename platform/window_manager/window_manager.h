#pragma once

#include <QPoint>
#include <functional>

#include <qcoro/qcorotask.h>

#include "platform/window_manager/window_options.h"

namespace platform {

// Told about the window's own events (on the UI thread).
class WindowListener {
 public:
  virtual ~WindowListener() = default;
  virtual void onWindowBlur() {}
  virtual void onWindowFocus() {}
  // A close request while closing is prevented.
  virtual void onWindowClose() {}
};

// The application's one window, owned by the host. UI thread only; every
// operation fails when the host cannot carry it out.
class WindowManager {
 public:
  using ReadyCallback = std::function<QCoro::Task<void>()>;

  virtual ~WindowManager() = default;

  virtual QCoro::Task<void> ensureInitialized() = 0;
  // Applies the options to the still hidden window, then starts the callback
  // without waiting for it; completes once the options are applied.
  virtual QCoro::Task<void> waitUntilReadyToShow(WindowOptions options, ReadyCallback callback) = 0;
  virtual QCoro::Task<void> setSkipTaskbar(bool skip) = 0;
  virtual QCoro::Task<void> setAsFrameless() = 0;
  virtual QCoro::Task<void> setPreventClose(bool prevent) = 0;
  virtual QCoro::Task<void> setHasShadow(bool hasShadow) = 0;
  virtual QCoro::Task<void> setPosition(QPoint position) = 0;
  // Shows and activates the window.
  virtual QCoro::Task<void> show() = 0;
  virtual QCoro::Task<void> hide() = 0;
  virtual QCoro::Task<bool> isVisible() = 0;
  virtual QCoro::Task<void> setAlwaysOnTop(bool alwaysOnTop) = 0;
  virtual QCoro::Task<void> setVisibleOnAllWorkspaces(bool visible, bool visibleOnFullScreen) = 0;
  virtual QCoro::Task<void> destroy() = 0;

  // The listener must stay alive while added.
  virtual void addListener(WindowListener* listener) = 0;
  virtual void removeListener(WindowListener* listener) = 0;
};

}  // namespace platform
