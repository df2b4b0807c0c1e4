/*
 * Adapts X11ClipboardReader to the access and watcher interfaces. Every read awaits one reader
 * read, which asks the owner on the reader's thread and completes on the UI thread. Writes go to
 * the QtClipboardAccess member. The watcher relays the reader's changed signal while started. Both
 * hold the reader through shared_ptr, which keeps it alive while either exists.
 */
#include "platform/clipboard/x11_clipboard.h"

namespace platform {

X11ClipboardAccess::X11ClipboardAccess(std::shared_ptr<X11ClipboardReader> reader)
    : reader_(std::move(reader)) {}

QCoro::Task<ClipboardSnapshot> X11ClipboardAccess::snapshot() {
  auto read = reader_->read();
  ClipboardSnapshot got = co_await std::move(read);
  co_return got;
}

QCoro::Task<std::optional<ClipboardSnapshot>> X11ClipboardAccess::readSnapshot() {
  auto read = snapshot();
  ClipboardSnapshot got = co_await std::move(read);
  co_return got;
}

// Each read by kind takes a whole snapshot and returns one field. A snapshot holds only the first
// kind taken, so readText after a file copy gives nothing.
QCoro::Task<std::vector<std::string>> X11ClipboardAccess::readFilePaths() {
  auto read = snapshot();
  ClipboardSnapshot s = co_await std::move(read);
  co_return s.filePaths;
}

QCoro::Task<std::optional<foundation::Bytes>> X11ClipboardAccess::readImage() {
  auto read = snapshot();
  ClipboardSnapshot s = co_await std::move(read);
  co_return s.image;
}

QCoro::Task<std::optional<std::string>> X11ClipboardAccess::readHtml() {
  auto read = snapshot();
  ClipboardSnapshot s = co_await std::move(read);
  co_return s.html;
}

QCoro::Task<std::optional<std::string>> X11ClipboardAccess::readText() {
  auto read = snapshot();
  ClipboardSnapshot s = co_await std::move(read);
  co_return s.text;
}

QCoro::Task<void> X11ClipboardAccess::writeFilePaths(std::vector<std::string> paths) {
  auto write = writer_.writeFilePaths(std::move(paths));
  co_await std::move(write);
}

QCoro::Task<void> X11ClipboardAccess::writeImage(foundation::Bytes png) {
  auto write = writer_.writeImage(std::move(png));
  co_await std::move(write);
}

QCoro::Task<void> X11ClipboardAccess::writeText(std::string text) {
  auto write = writer_.writeText(std::move(text));
  co_await std::move(write);
}

X11ClipboardWatcher::X11ClipboardWatcher(std::shared_ptr<X11ClipboardReader> reader)
    : reader_(std::move(reader)) {}

X11ClipboardWatcher::~X11ClipboardWatcher() { QObject::disconnect(connection_); }

// Connects once; stop clears the connection so a later start reconnects.
QCoro::Task<void> X11ClipboardWatcher::start() {
  if (!connection_)
    connection_ =
        QObject::connect(reader_.get(), &X11ClipboardReader::changed, [this]() { notify(); });
  co_return;
}

QCoro::Task<void> X11ClipboardWatcher::stop() {
  QObject::disconnect(connection_);
  connection_ = {};
  co_return;
}

}  // namespace platform
