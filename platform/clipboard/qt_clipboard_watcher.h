#pragma once

#include <QMetaObject>

#include "platform/clipboard/clipboard_watcher.h"

namespace platform {

// Follows Qt's change signal of the CLIPBOARD selection (on X11 Qt learns of
// other owners through XFixes).
class QtClipboardWatcher : public ListeningClipboardWatcher {
 public:
  ~QtClipboardWatcher() override;
  QCoro::Task<void> start() override;
  QCoro::Task<void> stop() override;

 private:
  QMetaObject::Connection connection_;
};

}  // namespace platform
