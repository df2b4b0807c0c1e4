#pragma once

#include <string>

#include "corvane/core/clipboard_manager/clipboard_data.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "foundation/async/clock.h"

namespace corvane {

struct ClipboardDataMapper {
  // A new pending item for the user: a fresh id, the capture time as createdAt,
  // now (UTC) as updatedAt; absent texts become empty texts. Its contents are moved in.
  static ClipboardItem toDomain(ClipboardData data, const std::string& userId,
                                const foundation::Clock& clock = *foundation::systemClock());
};

struct ClipboardItemMapper {
  // What to write back to the clipboard; the timestamp is the item's createdAt.
  static ClipboardData toInfrastructure(const ClipboardItem& item);
};

}  // namespace corvane
