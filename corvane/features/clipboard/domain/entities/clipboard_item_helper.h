#pragma once

#include <string>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "foundation/time/date_time.h"

namespace corvane {

struct ClipboardItemHelper {
  // How long ago the item was last used (or created), in sentence case:
  // "A few seconds ago", "5 minutes ago", "In a minute".
  static std::string timeAgo(const ClipboardItem& item, const foundation::DateTime& now);
  // Whether the item shows as a picture: an image with bytes (or one shown from the snapshot
  // without them), or a file of an image format.
  static bool showsImage(const ClipboardItem& item);
};

}  // namespace corvane
