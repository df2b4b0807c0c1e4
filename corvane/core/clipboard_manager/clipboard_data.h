#pragma once

#include <optional>
#include <string>

#include "corvane/core/clipboard_manager/clipboard_content_type.h"
#include "corvane/core/platform/source_app/source_app.h"
#include "foundation/bytes/bytes.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

// One captured (or to-be-written) clipboard content.
struct ClipboardData {
  std::optional<std::string> contentHash;
  std::optional<std::string> filePath;
  std::optional<std::string> htmlContent;
  std::optional<foundation::Bytes> imageBytes;
  std::optional<foundation::Json> metadata;  // "source_app" → SourceAppModel JSON with icon
  std::optional<std::string> content;
  foundation::DateTime timestamp;
  ClipboardContentType type = ClipboardContentType::text;

  // Every field, the metadata maps by content whatever their key order.
  bool operator==(const ClipboardData& other) const;

  // Arguments not given keep the field's value.
  ClipboardData copyWith(std::optional<std::string> newContentHash = std::nullopt,
                         std::optional<foundation::Json> newMetadata = std::nullopt) const;

  // The "source_app" entry read without its icon; throws when the entry is
  // not such a map.
  std::optional<SourceApp> sourceApp() const;
};

}  // namespace corvane
