/*
 * In-memory clipboard fake. Reads return the public fields files, image, html and text. Each write
 * empties all four before storing its own kind, so a later read sees only the last write. A
 * scripted readError or writeError makes the matching call throw before any write touches the
 * contents. readSnapshot can answer late by waiting on an injected clock, and it captures the
 * fields as they stand after that wait. The watcher keeps a plain listener list that change()
 * notifies when the test calls it.
 */
#include "tests/fakes/fake_clipboard.h"

#include <algorithm>
#include <stdexcept>

namespace test_fakes {

void FakeClipboardAccess::clear() {
  files.clear();
  image.reset();
  html.reset();
  text.reset();
}

void FakeClipboardAccess::failIfScripted(const std::optional<std::string>& error) {
  if (error) throw std::runtime_error(*error);
}

QCoro::Task<std::vector<std::string>> FakeClipboardAccess::readFilePaths() {
  // Only this read bumps reads, and the count rises even when the read then throws.
  ++reads;
  failIfScripted(readError);
  co_return files;
}

QCoro::Task<std::optional<foundation::Bytes>> FakeClipboardAccess::readImage() {
  failIfScripted(readError);
  co_return image;
}

QCoro::Task<std::optional<std::string>> FakeClipboardAccess::readHtml() {
  failIfScripted(readError);
  co_return html;
}

QCoro::Task<std::optional<std::string>> FakeClipboardAccess::readText() {
  failIfScripted(readError);
  co_return text;
}

QCoro::Task<std::optional<platform::ClipboardSnapshot>> FakeClipboardAccess::readSnapshot() {
  // Without offersSnapshot it answers nullopt and leaves snapshotReads unchanged.
  if (!offersSnapshot) co_return std::nullopt;
  ++snapshotReads;
  // The wait happens only with both a clock and a positive delay. Writes made during it show up in
  // the snapshot, and readError is checked only after it.
  if (clock && snapshotDelay.count() > 0) {
    auto wait = clock->delay(snapshotDelay);
    co_await std::move(wait);
  }
  failIfScripted(readError);
  co_return platform::ClipboardSnapshot{files, image, html, text};
}

QCoro::Task<void> FakeClipboardAccess::writeFilePaths(std::vector<std::string> paths) {
  failIfScripted(writeError);
  clear();
  files = paths;
  // Only the first path is logged, so an empty list logs "files:".
  writes.push_back("files:" + (paths.empty() ? std::string() : paths.front()));
  co_return;
}

QCoro::Task<void> FakeClipboardAccess::writeImage(foundation::Bytes png) {
  failIfScripted(writeError);
  clear();
  // The size is taken before png is moved into image.
  writes.push_back("image:" + std::to_string(png.size()));
  image = std::move(png);
  co_return;
}

QCoro::Task<void> FakeClipboardAccess::writeText(std::string value) {
  failIfScripted(writeError);
  clear();
  writes.push_back("text:" + value);
  text = std::move(value);
  co_return;
}

void FakeClipboardWatcher::change() {
  // Iterates a copy, so a listener that removes itself while being called does not break the loop.
  const auto targets = listeners;
  for (auto* l : targets) l->onClipboardChanged();
}

void FakeClipboardWatcher::addListener(platform::ClipboardListener* listener) {
  listeners.push_back(listener);
}

void FakeClipboardWatcher::removeListener(platform::ClipboardListener* listener) {
  std::erase(listeners, listener);
}

QCoro::Task<void> FakeClipboardWatcher::start() {
  started = true;
  co_return;
}

QCoro::Task<void> FakeClipboardWatcher::stop() {
  started = false;
  co_return;
}

}  // namespace test_fakes
