#pragma once

#include <QMetaObject>
#include <vector>

#include "platform/clipboard/clipboard_watcher.h"

namespace platform {

// Follows Qt's change signal of the CLIPBOARD selection (on X11 Qt learns of
// other owners through XFixes).
class QtClipboardWatcher : public ClipboardWatcher {
 public:
  ~QtClipboardWatcher() override;
  void addListener(ClipboardListener* listener) override;
  void removeListener(ClipboardListener* listener) override;
  QCoro::Task<void> start() override;
  QCoro::Task<void> stop() override;

 private:
  void notify();

  std::vector<ClipboardListener*> listeners_;
  QMetaObject::Connection connection_;
};

}  // namespace platform
