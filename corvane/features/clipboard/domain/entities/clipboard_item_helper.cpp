/*
 * Formats how long ago an item was used and decides whether it shows as a picture. timeAgo takes
 * lastUsedAt, or createdAt when that is absent, and picks a phrase from independently rounded
 * units; months are counted as calendar months.
 */
#include "corvane/features/clipboard/domain/entities/clipboard_item_helper.h"

#include <cctype>
#include <cmath>

#include "corvane/core/extensions/file_helper.h"

namespace corvane {

namespace {

using foundation::DateTime;

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month is 1 to 12. Every fourth year is a leap year, except centuries that are not
  // divisible by 400.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The same day and time of day, n calendar months on (the day clamped to the month).
DateTime addMonths(const DateTime& t, int n) {
  // For example, November 2023 plus 3 gives total 24289, year 2024 and month 2; a day of 31 is
  // clamped to 29.
  const int total = t.year() * 12 + (t.month() - 1) + n;
  const int year = total / 12;
  const int month = total % 12 + 1;
  const int day = std::min(t.day(), daysInMonth(year, month));
  return DateTime::utc(year, month, day, t.hour(), t.minute(), t.second(), t.millisecond(),
                       t.microsecond());
}

// Calendar months from a to the later b, with the fraction of the month under way.
double monthsBetween(const DateTime& a, const DateTime& b) {
  int whole = (b.year() - a.year()) * 12 + (b.month() - a.month());
  DateTime anchor = addMonths(a, whole);
  // When b's day or time falls earlier in its month than a's, the anchor passes b, so the count
  // steps back one month.
  if (anchor.isAfter(b)) {
    --whole;
    anchor = addMonths(a, whole);
  }
  const DateTime next = addMonths(a, whole + 1);
  const double span = static_cast<double>(next.difference(anchor).count());
  // For example, from 15 January 2023 to 1 March 2023: the anchor is 15 February and the span is
  // 28 days, of which 14 have passed, giving 1.5.
  return whole + static_cast<double>(b.difference(anchor).count()) / span;
}

long long rounded(double v) { return std::llround(v); }

std::string phrase(const DateTime& earlier, const DateTime& later) {
  const double us = static_cast<double>(later.difference(earlier).count());
  const long long seconds = rounded(us / 1e6);
  const long long minutes = rounded(us / 60e6);
  const long long hours = rounded(us / 3600e6);
  const long long days = rounded(us / 86400e6);
  const double months = monthsBetween(earlier, later);
  const long long years = rounded(months / 12.0);
  if (seconds <= 44) return "a few seconds";
  if (seconds <= 89) return "a minute";
  // Each unit is rounded on its own, so 90 seconds gives 2 minutes and prints "2 minutes".
  if (minutes <= 44) return std::to_string(minutes) + " minutes";
  if (minutes <= 89) return "an hour";
  if (hours <= 23) return std::to_string(hours) + " hours";
  if (hours <= 47) return "a day";
  if (days <= 29) return std::to_string(days) + " days";
  if (days <= 59) return "a month";
  if (days <= 364) return std::to_string(rounded(months)) + " months";
  // Years come from rounded months, so 18 months gives 2 and prints "2 years".
  if (years > 1) return std::to_string(years) + " years";
  return "a year";
}

}  // namespace

std::string ClipboardItemHelper::timeAgo(const ClipboardItem& item, const DateTime& now) {
  const DateTime moment = (item.lastUsedAt ? *item.lastUsedAt : item.createdAt).toUtc();
  const DateTime current = now.toUtc();
  std::string text =
      moment.isBefore(current) ? phrase(moment, current) + " ago" : "in " + phrase(current, moment);
  for (auto& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

bool ClipboardItemHelper::showsImage(const ClipboardItem& item) {
  if (item.type == ClipboardItemType::image)
    return item.partial || (item.imageBytes && !item.imageBytes->empty());
  if (item.type == ClipboardItemType::file)
    return item.filePath && !item.filePath->empty() && FileHelper::isImage(*item.filePath);
  return false;
}

}  // namespace corvane
