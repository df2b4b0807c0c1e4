#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "corvane/core/domain/history_choices.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "foundation/async/clock.h"

namespace corvane {

enum class RetentionWarningLevel { none, warning, danger };
enum class RetentionDisplayMode { badgeOnly, details };

// A localised message by key, with its parameters (whole numbers or texts).
struct I18nText {
  std::string key;
  std::map<std::string, std::string> stringParams;
  std::map<std::string, int> intParams;
  bool operator==(const I18nText&) const = default;
};

struct RetentionWarning {
  RetentionWarningLevel level = RetentionWarningLevel::none;
  foundation::Duration remaining{0};
  std::optional<I18nText> text;
  bool operator==(const RetentionWarning&) const = default;
};

struct RetentionExpiration {
  bool expired = false;
  std::optional<foundation::DateTime> expiresAt;  // none: never expires
  bool operator==(const RetentionExpiration&) const = default;
};

// When an item runs out under a retention period.
class RetentionExpirationPolicy {
 public:
  RetentionExpirationPolicy(std::shared_ptr<foundation::Clock> clock, RetentionDuration retention)
      : clock_(std::move(clock)), retention_(retention) {}
  // Expired from the very instant of expiry on.
  RetentionExpiration evaluate(const ClipboardItem& item) const;

 private:
  std::shared_ptr<foundation::Clock> clock_;
  RetentionDuration retention_;
};

// The badge for an item's remaining time: a tile shows it in the last
// 6 hours only, the details panel always.
class RetentionWarningPolicy {
 public:
  static constexpr foundation::Duration kBadgeThreshold = std::chrono::hours(6);

  RetentionWarningPolicy(std::shared_ptr<foundation::Clock> clock, RetentionDuration retention,
                         foundation::Duration badgeThreshold = kBadgeThreshold)
      : clock_(std::move(clock)), retention_(retention), badgeThreshold_(badgeThreshold) {}
  RetentionWarning evaluate(const ClipboardItem& item, RetentionDisplayMode mode) const;

 private:
  std::shared_ptr<foundation::Clock> clock_;
  RetentionDuration retention_;
  foundation::Duration badgeThreshold_;
};

struct CompactRemaining {
  int value = 0;
  std::string unit;  // "years", "months", "days", "h" or "min"
  bool operator==(const CompactRemaining&) const = default;
};

// The remaining time as whole units counted from now (calendar months and
// years in UTC), the remaining time first cut to whole minutes.
CompactRemaining compactRemaining(foundation::DateTime now, foundation::Duration remaining);

}  // namespace corvane
