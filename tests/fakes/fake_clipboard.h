#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/async/clock.h"

#include "platform/clipboard/clipboard_access.h"
#include "platform/clipboard/clipboard_watcher.h"

namespace test_fakes {

// A clipboard held in memory; writes replace what reads return.
class FakeClipboardAccess : public platform::ClipboardAccess {
 public:
  std::vector<std::string> files;
  std::optional<foundation::Bytes> image;
  std::optional<std::string> html;
  std::optional<std::string> text;
  // When set, every read throws it.
  std::optional<std::string> readError;
  // When set, every write throws it.
  std::optional<std::string> writeError;
  int reads = 0;
  // When set, reads come as one snapshot (files, image, HTML, text).
  bool offersSnapshot = false;
  int snapshotReads = 0;
  // When set, a snapshot is taken this long after it was asked for (an owner that answers
  // late), of what the clipboard holds by then.
  std::shared_ptr<foundation::Clock> clock;
  foundation::Duration snapshotDelay{0};
  std::vector<std::string> writes;  // "files:<p>", "image:<n bytes>", "text:<t>"

  void clear();

  QCoro::Task<std::vector<std::string>> readFilePaths() override;
  QCoro::Task<std::optional<foundation::Bytes>> readImage() override;
  QCoro::Task<std::optional<std::string>> readHtml() override;
  QCoro::Task<std::optional<std::string>> readText() override;
  QCoro::Task<std::optional<platform::ClipboardSnapshot>> readSnapshot() override;
  QCoro::Task<void> writeFilePaths(std::vector<std::string> paths) override;
  QCoro::Task<void> writeImage(foundation::Bytes png) override;
  QCoro::Task<void> writeText(std::string text) override;

 private:
  void failIfScripted(const std::optional<std::string>& error);
};

// A watcher that reports a change when the test says so.
class FakeClipboardWatcher : public platform::ClipboardWatcher {
 public:
  std::vector<platform::ClipboardListener*> listeners;
  bool started = false;

  void change();

  void addListener(platform::ClipboardListener* listener) override;
  void removeListener(platform::ClipboardListener* listener) override;
  QCoro::Task<void> start() override;
  QCoro::Task<void> stop() override;
};

}  // namespace test_fakes
