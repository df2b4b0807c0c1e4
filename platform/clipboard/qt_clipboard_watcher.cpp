/*
 * Relays Qt's clipboard change signal to listeners while started. A second start keeps the
 * existing connection. stop clears it so start can connect again, and the destructor disconnects
 * so the lambda holding this is not called afterwards.
 */
#include "platform/clipboard/qt_clipboard_watcher.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

QtClipboardWatcher::~QtClipboardWatcher() { QObject::disconnect(connection_); }

QCoro::Task<void> QtClipboardWatcher::start() {
  if (!connection_) {
    connection_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed,
                                   [this](QClipboard::Mode mode) {
                                     // QClipboard::changed also reports other modes; only
                                     // CLIPBOARD is passed on.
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

}  // namespace platform
