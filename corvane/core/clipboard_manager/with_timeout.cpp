/*
 * Builds the TimeoutException message by writing the limit as hours, minutes, seconds and
 * microseconds.
 */
#include "corvane/core/clipboard_manager/with_timeout.h"

#include <cstdio>

namespace corvane {

namespace {
std::string durationText(foundation::Duration d) {
  const long long us = d.count();
  char buf[48];
  // Example: 2500 ms is 2,500,000 µs, which prints as "0:00:02.500000".
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld.%06lld", us / 3600000000LL,
                us / 60000000LL % 60, us / 1000000LL % 60, us % 1000000LL);
  return buf;
}
}  // namespace

TimeoutException::TimeoutException(foundation::Duration limit)
    : foundation::Exception("TimeoutException after " + durationText(limit) +
                            ": Future not completed") {}

}  // namespace corvane
