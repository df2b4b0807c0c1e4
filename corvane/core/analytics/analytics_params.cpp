/*
 * Turns each parameter struct into a one-key JSON object. Day buckets and deletion reasons use
 * their enum's wire value, and the content type is passed as given.
 */
#include "corvane/core/analytics/analytics_params.h"

namespace corvane {

foundation::Json AppOpenedParams::toMap() const {
  return foundation::Json{{"day_bucket", dayBucketValue(dayBucket)}};
}

foundation::Json ItemAutoDeletedParams::toMap() const {
  return foundation::Json{{"reason", deletionReasonValue(reason)}};
}

foundation::Json ClipboardItemSharedParams::toMap() const {
  return foundation::Json{{"content_type", contentType}};
}

}  // namespace corvane
