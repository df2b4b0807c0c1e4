/*
 * Maps day buckets to their wire and debug strings, and a count of whole days since first launch
 * to a bucket.
 */
#include "corvane/core/analytics/day_bucket.h"

namespace corvane {

std::string dayBucketValue(DayBucket bucket) {
  switch (bucket) {
    case DayBucket::d0:
      return "d0";
    case DayBucket::d1:
      return "d1";
    case DayBucket::d7:
      return "d7";
    case DayBucket::d30:
      return "d30";
  }
  // Reached only for a value outside the enumerators, which is reported as d0.
  return "d0";
}

std::string toString(DayBucket bucket) { return "DayBucket." + dayBucketValue(bucket); }

DayBucket dayBucketForDays(std::int64_t wholeDays) {
  if (wholeDays == 0) return DayBucket::d0;
  if (wholeDays == 1) return DayBucket::d1;
  if (wholeDays >= 2 && wholeDays <= 7) return DayBucket::d7;
  return DayBucket::d30;
}

}  // namespace corvane
