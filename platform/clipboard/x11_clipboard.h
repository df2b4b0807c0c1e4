#pragma once

#include <QMetaObject>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clipboard/clipboard_access.h"
#include "platform/clipboard/clipboard_watcher.h"
#include "platform/clipboard/qt_clipboard_access.h"
#include "platform/clipboard/x11_clipboard_reader.h"

namespace platform {

// ClipboardAccess whose reads go through the reader's own X connection;
// writes stay with Qt. readSnapshot asks the owner once for what capture
// takes; each read by kind is a read of its own. UI thread only.
class X11ClipboardAccess : public ClipboardAccess {
 public:
  explicit X11ClipboardAccess(std::shared_ptr<X11ClipboardReader> reader);

  QCoro::Task<std::vector<std::string>> readFilePaths() override;
  QCoro::Task<std::optional<foundation::Bytes>> readImage() override;
  QCoro::Task<std::optional<std::string>> readHtml() override;
  QCoro::Task<std::optional<std::string>> readText() override;
  QCoro::Task<std::optional<ClipboardSnapshot>> readSnapshot() override;
  QCoro::Task<void> writeFilePaths(std::vector<std::string> paths) override;
  QCoro::Task<void> writeImage(foundation::Bytes png) override;
  QCoro::Task<void> writeText(std::string text) override;

 private:
  QCoro::Task<ClipboardSnapshot> snapshot();

  std::shared_ptr<X11ClipboardReader> reader_;
  QtClipboardAccess writer_;
};

// ClipboardWatcher over the reader's XFixes notifications, which reach it
// queued on the UI thread.
class X11ClipboardWatcher : public ListeningClipboardWatcher {
 public:
  explicit X11ClipboardWatcher(std::shared_ptr<X11ClipboardReader> reader);
  ~X11ClipboardWatcher() override;
  QCoro::Task<void> start() override;
  QCoro::Task<void> stop() override;

 private:
  std::shared_ptr<X11ClipboardReader> reader_;
  QMetaObject::Connection connection_;
};

}  // namespace platform
