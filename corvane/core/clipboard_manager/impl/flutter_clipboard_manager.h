#pragma once

#include <memory>
#include <optional>
#include <string>

#include "corvane/core/clipboard_manager/base_clipboard_manager.h"
#include "corvane/core/platform/source_app/source_app_provider.h"
#include "foundation/async/clock.h"
#include "foundation/stream/stream_controller.h"
#include "platform/clipboard/clipboard_access.h"
#include "platform/clipboard/clipboard_watcher.h"

namespace corvane {

// Captures clipboard changes: reads files, image, HTML, then text, stamps the
// record with the frontmost application and its content hash, and publishes
// it unless its hash is the last one seen or written. Create with make_shared:
// checks in flight keep the manager alive. UI thread only; a large capture
// is hashed on a pool thread.
class FlutterClipboardManager : public BaseClipboardManager,
                                public platform::ClipboardListener,
                                public std::enable_shared_from_this<FlutterClipboardManager> {
 public:
  static constexpr foundation::Duration kSourceAppTimeout = std::chrono::milliseconds(2500);
  // From this many bytes on, a capture is hashed off the UI thread.
  static constexpr std::size_t kLargeCapture = 1 << 20;

  FlutterClipboardManager(std::shared_ptr<SourceAppProvider> sourceAppProvider,
                          std::shared_ptr<platform::ClipboardAccess> access,
                          std::shared_ptr<platform::ClipboardWatcher> watcher,
                          std::shared_ptr<foundation::StreamController<ClipboardData>> channel,
                          std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

  void initialize() override;
  QCoro::Task<std::optional<ClipboardData>> getClipboardContent() override;
  QCoro::Task<void> setClipboardContent(ClipboardData data) override;
  foundation::Stream<ClipboardData> watchClipboard() override;
  QCoro::Task<void> dispose() override;

  void onClipboardChanged() override;

  const std::optional<std::string>& lastHash() const { return lastHash_; }

 private:
  static QCoro::Task<void> runChecks(std::shared_ptr<FlutterClipboardManager> self);
  static QCoro::Task<void> seed(std::shared_ptr<FlutterClipboardManager> self);
  QCoro::Task<void> checkOnce();
  QCoro::Task<std::optional<ClipboardData>> readContent();
  QCoro::Task<foundation::Json> sourceAppMetadata();

  std::shared_ptr<SourceAppProvider> sourceAppProvider_;
  std::shared_ptr<platform::ClipboardAccess> access_;
  std::shared_ptr<platform::ClipboardWatcher> watcher_;
  std::shared_ptr<foundation::StreamController<ClipboardData>> channel_;
  std::shared_ptr<foundation::Clock> clock_;
  bool busy_ = false;
  unsigned changes_ = 0;  // changes told by the watcher
  bool changedDuringCheck_ = false;
  bool disposed_ = false;
  unsigned writes_ = 0;
  std::optional<std::string> lastHash_;
};

}  // namespace corvane
