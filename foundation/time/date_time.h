#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/export.h"

namespace foundation {

using Duration = std::chrono::microseconds;

// A point in time: microseconds since the Unix epoch plus whether it is read
// in UTC or in the local time zone. Equality compares both.
class TARVOLT_ENGINE_EXPORT DateTime {
 public:
  DateTime() = default;

  static DateTime fromMicrosecondsSinceEpoch(std::int64_t us, bool isUtc = false);
  static DateTime fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc = false);
  static DateTime fromSecondsSinceEpoch(std::int64_t s, bool isUtc = false);
  // Calendar fields in UTC.
  static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                      int second = 0, int millisecond = 0, int microsecond = 0);
  // Calendar fields in the local time zone.
  static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);
  // The wall clock (not the injectable Clock; use Clock::now() in components).
  static DateTime nowUtc();

  // ISO-8601 and the other forms "YYYY-MM-DD[( |T)HH[:MM[:SS[.f+]]][Z|±HH[:MM]]]";
  // a text with a zone gives a UTC time, one without a local time.
  static std::optional<DateTime> tryParse(const std::string& text);
  // As tryParse; throws FormatException-like foundation::Exception on a bad text.
  static DateTime parse(const std::string& text);

  std::int64_t microsecondsSinceEpoch() const { return us_; }
  std::int64_t millisecondsSinceEpoch() const;
  // Whole seconds, rounded toward negative infinity.
  std::int64_t secondsSinceEpoch() const;
  bool isUtc() const { return utc_; }

  DateTime toUtc() const { return fromMicrosecondsSinceEpoch(us_, true); }
  DateTime toLocal() const { return fromMicrosecondsSinceEpoch(us_, false); }

  // Calendar fields as read in this time's zone.
  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int millisecond() const;
  int microsecond() const;
  int weekday() const;  // 1 = Monday ... 7 = Sunday
  // The local zone's offset from UTC at this moment (zero for UTC times).
  Duration timeZoneOffset() const;

  // "2024-01-02T03:04:05.006Z" for UTC, no "Z" for local; microseconds are
  // appended when not zero ("...05.006007").
  std::string toIso8601String() const;

  DateTime add(Duration d) const { return fromMicrosecondsSinceEpoch(us_ + d.count(), utc_); }
  DateTime subtract(Duration d) const { return add(-d); }
  Duration difference(const DateTime& other) const { return Duration(us_ - other.us_); }
  bool isBefore(const DateTime& o) const { return us_ < o.us_; }
  bool isAfter(const DateTime& o) const { return us_ > o.us_; }
  bool isAtSameMomentAs(const DateTime& o) const { return us_ == o.us_; }
  int compareTo(const DateTime& o) const { return us_ < o.us_ ? -1 : (us_ > o.us_ ? 1 : 0); }

  bool operator==(const DateTime&) const = default;

 private:
  DateTime(std::int64_t us, bool utc) : us_(us), utc_(utc) {}
  struct Fields {
    int year, month, day, hour, minute, second, weekday;
    std::int64_t offsetSeconds;
  };
  Fields fields() const;

  std::int64_t us_ = 0;
  bool utc_ = false;
};

}  // namespace foundation
