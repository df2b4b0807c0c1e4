#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <qcoro/qcorotask.h>

#include "platform/clipboard/clipboard_targets.h"

namespace platform {

// Reads the CLIPBOARD selection on a thread and X connection of its own, so
// an owner that is slow or never answers costs that thread a request limit
// and never holds up the UI thread. XFixes tells it of every owner change.
// Per read: the owner's TARGETS once, then only the target the capture rule
// needs; each request waits at most kRequestLimit, large transfers (INCR)
// are taken up to kMaxTransfer bytes. Made and read on the UI thread (checked
// in debug builds); requests are queued to the reader thread under a lock and
// answers come back queued on the UI thread.
class X11ClipboardReader : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kRequestLimit{1000};
  static constexpr std::size_t kMaxTransfer = std::size_t(64) << 20;

  // Connects to $DISPLAY; throws when there is no display or no XFixes.
  X11ClipboardReader();
  ~X11ClipboardReader() override;
  X11ClipboardReader(const X11ClipboardReader&) = delete;
  X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

  // The current content; completes on the calling (UI) thread's event loop.
  QCoro::Task<ClipboardSnapshot> read();

 Q_SIGNALS:
  // Queued to the UI thread for every change of the CLIPBOARD owner.
  void changed();

 private:
  struct Connection;
  using Reply = std::function<void(ClipboardSnapshot)>;

  void run();
  void wake();

  std::unique_ptr<Connection> x_;
  std::mutex mutex_;
  std::deque<Reply> requests_;
  bool stopping_ = false;
  int wakeFd_ = -1;
  std::thread thread_;
};

}  // namespace platform
