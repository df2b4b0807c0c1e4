#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "corvane/core/platform/source_app/source_app.h"

namespace corvane {

// The one application window, shown as an overlay. UI thread only.
class WindowController {
 public:
  virtual ~WindowController() = default;

  virtual QCoro::Task<void> initialize() = 0;
  virtual QCoro::Task<void> bootstrapWindow() = 0;
  // Remembers the frontmost application, places the window and shows it above all.
  virtual QCoro::Task<void> showAsOverlay() = 0;
  // Forgets the remembered application and hides the window; failures pass on.
  virtual QCoro::Task<void> hide() = 0;
  virtual QCoro::Task<void> toggle() = 0;
  virtual QCoro::Task<void> setAlwaysOnTop(bool alwaysOnTop = true) = 0;
  virtual QCoro::Task<void> setVisibleOnAllWorkspaces(bool visible = true) = 0;
  virtual QCoro::Task<void> quit() = 0;
  virtual QCoro::Task<void> dispose() = 0;
  // The application that was in front when the window was last shown.
  virtual const std::optional<SourceApp>& lastFrontmostApp() const = 0;
};

}  // namespace corvane
