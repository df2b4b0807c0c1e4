/*
 * Decides when clipboard items expire and how their remaining time is shown. Both policies add the
 * retention length to the item's UTC creation time and compare the result with the clock's now. An
 * unlimited retention never expires and shows no warning. compactRemaining turns a remaining span
 * into one whole-unit count, using calendar months for spans of 30 days or more.
 */
#include "corvane/features/clipboard/domain/retention/retention_policy.h"

#include <tuple>

namespace corvane {

namespace {

using std::chrono::duration_cast;
using std::chrono::hours;
using std::chrono::minutes;

// Whole calendar months from a to b (b not before a), in UTC.
int wholeMonths(const foundation::DateTime& a, const foundation::DateTime& b) {
  int months = (b.year() - a.year()) * 12 + (b.month() - a.month());
  // The month is only whole once b's day and time reach a's.
  const auto sameInMonth = [](const foundation::DateTime& t) {
    return std::tuple(t.day(), t.hour(), t.minute(), t.second(), t.millisecond(), t.microsecond());
  };
  // Example: from Jan 31 10:00 to Mar 30 10:00 the month numbers differ by 2, but day 30 comes
  // before day 31, so the result is 1.
  if (months > 0 && sameInMonth(b) < sameInMonth(a)) --months;
  return months;
}

}  // namespace

RetentionExpiration RetentionExpirationPolicy::evaluate(const ClipboardItem& item) const {
  if (retention_ == RetentionDuration::unlimited) return {false, std::nullopt};
  const auto expiresAt = item.createdAt.toUtc().add(duration(retention_));
  return {!clock_->now().toUtc().isBefore(expiresAt), expiresAt};
}

CompactRemaining compactRemaining(foundation::DateTime now, foundation::Duration remaining) {
  now = now.toUtc();
  const auto target = now.add(duration_cast<minutes>(remaining));
  const auto span = target.difference(now);
  const auto days = duration_cast<hours>(span).count() / 24;
  // Years come from whole months: 365 days from the first of February in a leap year end on 31
  // January, which is 11 whole months and so gives 0 years.
  if (days >= 365) return {wholeMonths(now, target) / 12, "years"};
  if (days >= 30) return {wholeMonths(now, target), "months"};
  if (days >= 1) return {static_cast<int>(days), "days"};
  const auto wholeHours = duration_cast<hours>(span).count();
  if (wholeHours >= 1) return {static_cast<int>(wholeHours), "h"};
  return {static_cast<int>(duration_cast<minutes>(span).count()), "min"};
}

RetentionWarning RetentionWarningPolicy::evaluate(const ClipboardItem& item,
                                                  RetentionDisplayMode mode) const {
  if (retention_ == RetentionDuration::unlimited) return {};
  const auto now = clock_->now().toUtc();
  const auto remaining = item.createdAt.toUtc().add(duration(retention_)).difference(now);
  // This check comes before the badge threshold, so an expired item shows danger even in
  // badge-only mode.
  if (remaining <= foundation::Duration::zero())
    return {RetentionWarningLevel::danger, foundation::Duration::zero(),
            I18nText{"retentionExpired", {}, {}}};
  if (mode == RetentionDisplayMode::badgeOnly && remaining > badgeThreshold_) return {};
  // More than an hour left gives a warning; an hour or less, down to expiry, gives danger.
  const auto level =
      remaining > hours(1) ? RetentionWarningLevel::warning : RetentionWarningLevel::danger;
  const auto compact = compactRemaining(now, remaining);
  return {level, remaining,
          I18nText{"retentionExpiresIn", {{"unit", compact.unit}}, {{"value", compact.value}}}};
}

}  // namespace corvane
