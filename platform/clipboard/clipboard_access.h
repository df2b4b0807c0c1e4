#pragma once

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "foundation/bytes/bytes.h"
#include "platform/clipboard/clipboard_targets.h"

namespace platform {

// Reads and writes the system clipboard (on X11 the CLIPBOARD selection).
class ClipboardAccess {
 public:
  virtual ~ClipboardAccess() = default;

  // Local paths of the copied files, in order (empty texts for entries that
  // are not local files).
  virtual QCoro::Task<std::vector<std::string>> readFilePaths() = 0;
  // The copied image as PNG bytes.
  virtual QCoro::Task<std::optional<foundation::Bytes>> readImage() = 0;
  virtual QCoro::Task<std::optional<std::string>> readHtml() = 0;
  // UTF-8.
  virtual QCoro::Task<std::optional<std::string>> readText() = 0;
  // One consistent read of the kind the capture rule takes, for accesses
  // that ask the owner once per change; nothing: read kind by kind.
  virtual QCoro::Task<std::optional<ClipboardSnapshot>> readSnapshot() { co_return std::nullopt; }

  virtual QCoro::Task<void> writeFilePaths(std::vector<std::string> paths) = 0;
  virtual QCoro::Task<void> writeImage(foundation::Bytes png) = 0;
  virtual QCoro::Task<void> writeText(std::string text) = 0;
};

}  // namespace platform
