/*
 * Maps the history-cap and retention choices to the item counts and day counts stored in the
 * settings, and back again, and builds their sentence-case labels from the localized count texts.
 * The reverse lookups walk kMaxHistorySizes and kRetentionDurations, so a new enumerator needs a
 * case in its switch and a place in its array.
 */
#include "corvane/core/domain/history_choices.h"

#include "corvane/core/extensions/text_case.h"

namespace corvane {

int itemCount(MaxHistorySize size) {
  switch (size) {
    case MaxHistorySize::size30:
      return 30;
    case MaxHistorySize::size2000:
      return 2000;
    case MaxHistorySize::size5000:
      return 5000;
    case MaxHistorySize::size10000:
      return 10000;
  }
  // Reached only for a value outside the enumerators; such a value counts as the smallest cap.
  return 30;
}

MaxHistorySize maxHistorySizeFromValue(int count) {
  for (auto size : kMaxHistorySizes)
    if (itemCount(size) == count) return size;
  return MaxHistorySize::size30;
}

QString resolveLabel(MaxHistorySize size, const AppLocalizations& texts) {
  return sentenceCase(texts.itemsCount(itemCount(size)));
}

int storedDays(RetentionDuration retention) {
  switch (retention) {
    case RetentionDuration::oneDay:
      return 1;
    case RetentionDuration::threeDays:
      return 3;
    case RetentionDuration::sevenDays:
      return 7;
    case RetentionDuration::thirtyDays:
      return 30;
    case RetentionDuration::unlimited:
      return 36500;
  }
  return 1;
}

foundation::Duration duration(RetentionDuration retention) {
  return std::chrono::hours(24) * storedDays(retention);
}

RetentionDuration retentionFromDays(int days) {
  for (auto retention : kRetentionDurations)
    if (retention != RetentionDuration::oneDay && storedDays(retention) == days) return retention;
  return RetentionDuration::oneDay;
}

QString resolveLabel(RetentionDuration retention, const AppLocalizations& texts) {
  // unlimited has no day-count label; otherwise its stored 36500 would show as "36500 days".
  if (retention == RetentionDuration::unlimited) return sentenceCase("Unlimited");
  return sentenceCase(texts.daysCount(storedDays(retention)));
}

}  // namespace corvane
