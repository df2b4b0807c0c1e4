#pragma once

#include <QString>
#include <array>

#include "corvane/l10n/app_localizations.h"
#include "foundation/time/date_time.h"

namespace corvane {

// The history caps offered.
enum class MaxHistorySize { size30, size2000, size5000, size10000 };

inline constexpr std::array<MaxHistorySize, 4> kMaxHistorySizes = {
    MaxHistorySize::size30, MaxHistorySize::size2000, MaxHistorySize::size5000,
    MaxHistorySize::size10000};

int itemCount(MaxHistorySize size);
// size30 for a count none of them has.
MaxHistorySize maxHistorySizeFromValue(int count);
// "2000 items", in sentence case.
QString resolveLabel(MaxHistorySize size, const AppLocalizations& texts);

// The retention periods offered.
enum class RetentionDuration { oneDay, threeDays, sevenDays, thirtyDays, unlimited };

inline constexpr std::array<RetentionDuration, 5> kRetentionDurations = {
    RetentionDuration::oneDay, RetentionDuration::threeDays, RetentionDuration::sevenDays,
    RetentionDuration::thirtyDays, RetentionDuration::unlimited};

foundation::Duration duration(RetentionDuration retention);
// The whole days stored in the settings (36500 for unlimited).
int storedDays(RetentionDuration retention);
// Stored days back to a period: anything but 3, 7, 30 and 36500 is oneDay.
RetentionDuration retentionFromDays(int days);
// "7 days" or "Unlimited", in sentence case.
QString resolveLabel(RetentionDuration retention, const AppLocalizations& texts);

}  // namespace corvane
