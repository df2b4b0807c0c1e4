#include "platform/clipboard/qt_clipboard_watcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

namespace platform {

QtClipboardWatcher::~QtClipboardWatcher() { QObject::disconnect(connection_); }

void QtClipboardWatcher::addListener(ClipboardListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void QtClipboardWatcher::removeListener(ClipboardListener* listener) {
  std::erase(listeners_, listener);
}

QCoro::Task<void> QtClipboardWatcher::start() {
  if (!connection_) {
    connection_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed,
                                   [this](QClipboard::Mode mode) {
                                     if (mode == QClipboard::Clipboard) notify();
                                   });
  }
  co_return;
}

QCoro::Task<void> QtClipboardWatcher::stop() {
  QObject::disconnect(connection_);
  connection_ = {};
  co_return;
}

void QtClipboardWatcher::notify() {
  // A listener may remove itself while being told.
  const auto targets = listeners_;
  for (ClipboardListener* l : targets)
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
      l->onClipboardChanged();
}

}  // namespace platform
