/*
 * Implements DateTime on one count of microseconds since the epoch. Calendar fields are converted
 * to and from day counts with civil-date arithmetic, and a local time is shifted by the tm_gmtoff
 * that localtime_r reports for that second. Constructors reduce fields to microseconds, and every
 * field accessor recomputes all fields from the count. tryParse matches one regular expression,
 * then builds either a UTC instant with any given offset applied or a local time through local().
 */
#include "foundation/time/date_time.h"

#include <ctime>
#include <regex>

#include "foundation/errors/exception.h"

namespace foundation {

namespace {

constexpr std::int64_t kUsPerSecond = 1'000'000;

// Rounds toward negative infinity where C++ division truncates: floorDiv(-1, 1000) gives -1, not
// 0, so instants before 1970 fall into the previous second or day.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years start in March, so the leap day ends a year. Trace for 1970-01-01: y becomes 1969, era
  // 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March; mp 10 and 11 are January and February, which belong to the
  // following calendar year.
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// Offset of the local zone from UTC, in seconds, at the given UTC second.
std::int64_t localOffsetAt(std::int64_t utcSeconds) {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  // tm_gmtoff is seconds east of UTC, so a zone at UTC+2 gives 7200.
  return tm.tm_gmtoff;
}

std::int64_t fieldsToUtcMicros(int year, int month, int day, int hour, int minute, int second,
                               int ms, int us) {
  // Month and day overflow roll over, as calendars usually do.
  std::int64_t y = year + floorDiv(month - 1, 12);
  // Months outside 1..12 carry into the year: month 13 gives year + 1 and month 1; month 0 gives
  // year - 1 and month 12. Excess days, hours and seconds carry through plain addition.
  int m = static_cast<int>((month - 1) - floorDiv(month - 1, 12) * 12) + 1;
  std::int64_t days = daysFromCivil(y, static_cast<unsigned>(m), 1) + (day - 1);
  std::int64_t secs = days * 86400 + hour * 3600LL + minute * 60LL + second;
  return secs * kUsPerSecond + ms * 1000LL + us;
}

std::string pad(std::int64_t v, int width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  // The sign goes before the zeros: pad(-5, 3) is "-005".
  return (v < 0 ? "-" : "") + s;
}

}  // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t us, bool isUtc) {
  return DateTime(us, isUtc);
}
DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc) {
  return DateTime(ms * 1000, isUtc);
}
DateTime DateTime::fromSecondsSinceEpoch(std::int64_t s, bool isUtc) {
  return DateTime(s * kUsPerSecond, isUtc);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, int microsecond) {
  return DateTime(
      fieldsToUtcMicros(year, month, day, hour, minute, second, millisecond, microsecond), true);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, int microsecond) {
  const std::int64_t wall =
      fieldsToUtcMicros(year, month, day, hour, minute, second, millisecond, microsecond);
  const std::int64_t wallSeconds = floorDiv(wall, kUsPerSecond);
  // Find the UTC instant whose local reading is the wall time; two passes
  // settle the offset around a zone change.
  std::int64_t offset = localOffsetAt(wallSeconds);
  // Example at UTC+2 with wall time 12:00: the first pass reads the offset at 12:00 UTC, and the
  // second reads it at 10:00 UTC, the guessed instant. Near a zone change, the second offset can
  // differ from the first.
  offset = localOffsetAt(wallSeconds - offset);
  return DateTime(wall - offset * kUsPerSecond, false);
}

DateTime DateTime::nowUtc() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return DateTime(std::chrono::duration_cast<std::chrono::microseconds>(now).count(), true);
}

std::int64_t DateTime::millisecondsSinceEpoch() const { return floorDiv(us_, 1000); }
std::int64_t DateTime::secondsSinceEpoch() const { return floorDiv(us_, kUsPerSecond); }

DateTime::Fields DateTime::fields() const {
  std::int64_t secs = floorDiv(us_, kUsPerSecond);
  std::int64_t offset = utc_ ? 0 : localOffsetAt(secs);
  std::int64_t wall = secs + offset;
  std::int64_t days = floorDiv(wall, 86400);
  // rem is always in 0..86399 because days comes from floor division.
  std::int64_t rem = wall - days * 86400;
  Fields f{};
  civilFromDays(days, f.year, f.month, f.day);
  f.hour = static_cast<int>(rem / 3600);
  f.minute = static_cast<int>((rem % 3600) / 60);
  f.second = static_cast<int>(rem % 60);
  // 1970-01-01 was a Thursday (4).
  f.weekday = static_cast<int>(((days % 7) + 7 + 3) % 7) + 1;
  f.offsetSeconds = offset;
  return f;
}

int DateTime::year() const { return fields().year; }
int DateTime::month() const { return fields().month; }
int DateTime::day() const { return fields().day; }
int DateTime::hour() const { return fields().hour; }
int DateTime::minute() const { return fields().minute; }
int DateTime::second() const { return fields().second; }
int DateTime::weekday() const { return fields().weekday; }
int DateTime::millisecond() const {
  // The fraction stays in range for negative counts: us_ = -1 is one microsecond before a whole
  // second, giving millisecond 999 and microsecond 999.
  return static_cast<int>((us_ - floorDiv(us_, kUsPerSecond) * kUsPerSecond) / 1000);
}
int DateTime::microsecond() const { return static_cast<int>((us_ - floorDiv(us_, 1000) * 1000)); }
Duration DateTime::timeZoneOffset() const { return std::chrono::seconds(fields().offsetSeconds); }

std::string DateTime::toIso8601String() const {
  const Fields f = fields();
  // Years outside 0..9999 get a sign and six digits: 10000 gives "+010000", -1 gives "-000001".
  std::string year = (f.year >= 0 && f.year <= 9999)
                         ? pad(f.year, 4)
                         : (f.year < 0 ? "-" : "+") + pad(std::abs(f.year), 6);
  std::string out = year + "-" + pad(f.month, 2) + "-" + pad(f.day, 2) + "T" + pad(f.hour, 2) +
                    ":" + pad(f.minute, 2) + ":" + pad(f.second, 2) + "." + pad(millisecond(), 3);
  if (microsecond() != 0) out += pad(microsecond(), 3);
  if (utc_) out += "Z";
  return out;
}

std::optional<DateTime> DateTime::tryParse(const std::string& text) {
  // Groups: 1 year, 2 month, 3 day, 4 hour, 5 minute, 6 second, 7 fraction, 8 whole zone, 9 offset
  // sign, 10 offset hours, 11 offset minutes.
  static const std::regex re(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)");
  std::smatch m;
  if (!std::regex_match(text, m, re)) return std::nullopt;
  auto num = [&](int i) { return m[i].matched ? std::stoi(m[i].str()) : 0; };
  const int year = std::stoi(m[1].str());
  const int month = num(2), day = num(3), hour = num(4), minute = num(5), second = num(6);
  int ms = 0, us = 0;
  if (m[7].matched) {
    std::string frac = m[7].str();
    // Digits beyond microseconds are rounded into the microsecond.
    std::int64_t micros = 0;
    // The fraction is scaled to six digits: "5" gives 500000, and "1234567" gives 123456, rounded
    // up by its seventh digit to 123457, which is ms 123 and us 457.
    for (int i = 0; i < 6; ++i)
      micros = micros * 10 + (i < static_cast<int>(frac.size()) ? frac[i] - '0' : 0);
    if (frac.size() > 6 && frac[6] >= '5') ++micros;
    ms = static_cast<int>(micros / 1000);
    us = static_cast<int>(micros % 1000);
  }
  // Only fixed ranges are checked, so hour 24 passes and reads as midnight of the following day.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 59)
    return std::nullopt;
  if (m[8].matched) {
    std::int64_t t = fieldsToUtcMicros(year, month, day, hour, minute, second, ms, us);
    if (m[9].matched) {
      const int sign = m[9].str() == "-" ? -1 : 1;
      const std::int64_t offsetMin = num(10) * 60LL + num(11);
      // An offset is subtracted to reach UTC: "12:00+02:00" gives 10:00Z. A bare "Z" matches group
      // 8 alone and shifts nothing.
      t -= sign * offsetMin * 60 * kUsPerSecond;
    }
    return DateTime(t, true);
  }
  return local(year, month, day, hour, minute, second, ms, us);
}

DateTime DateTime::parse(const std::string& text) {
  if (auto parsed = tryParse(text)) return *parsed;
  throw Exception("Invalid date format\n" + text);
}

}  // namespace foundation
