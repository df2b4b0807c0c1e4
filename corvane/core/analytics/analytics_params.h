#pragma once

#include <string>

#include "corvane/core/analytics/day_bucket.h"
#include "corvane/core/analytics/deletion_reason.h"
#include "foundation/json/json.h"

namespace corvane {

// The parameters of "app_opened".
struct AppOpenedParams {
  DayBucket dayBucket;
  foundation::Json toMap() const;  // {"day_bucket": "d1"}
};

// The parameters of "item_auto_deleted".
struct ItemAutoDeletedParams {
  DeletionReason reason;
  foundation::Json toMap() const;  // {"reason": "retention"}
};

// The parameters of "share_used": "text", "url", "image" or "file".
struct ClipboardItemSharedParams {
  std::string contentType;
  foundation::Json toMap() const;  // {"content_type": "url"}
};

}  // namespace corvane
