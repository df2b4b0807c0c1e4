#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// How long ago the first launch was, as the "day_bucket" parameter reports it.
enum class DayBucket { d0, d1, d7, d30 };

std::string dayBucketValue(DayBucket bucket);  // "d7"
std::string toString(DayBucket bucket);        // "DayBucket.d7"
// 0 gives d0, 1 gives d1, 2 to 7 give d7, anything else (negative days too) gives d30.
DayBucket dayBucketForDays(std::int64_t wholeDays);

}  // namespace corvane
