#pragma once

#include <qcoro/qcorotask.h>

#include "platform/listener_list.h"

namespace platform {

class ClipboardListener {
 public:
  virtual ~ClipboardListener() = default;
  virtual void onClipboardChanged() = 0;
};

// Tells its listeners about every change of the system clipboard while started.
class ClipboardWatcher {
 public:
  virtual ~ClipboardWatcher() = default;
  virtual void addListener(ClipboardListener* listener) = 0;
  virtual void removeListener(ClipboardListener* listener) = 0;
  virtual QCoro::Task<void> start() = 0;
  virtual QCoro::Task<void> stop() = 0;
};

// The listener list the watchers share.
class ListeningClipboardWatcher : public ClipboardWatcher {
 public:
  void addListener(ClipboardListener* listener) override;
  void removeListener(ClipboardListener* listener) override;

 protected:
  void notify();

 private:
  ListenerList<ClipboardListener> listeners_;
};

}  // namespace platform
