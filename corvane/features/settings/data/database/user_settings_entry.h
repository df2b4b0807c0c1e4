#pragma once

#include <optional>
#include <string>

#include "corvane/core/domain/user_settings.h"
#include "foundation/time/date_time.h"

namespace corvane {

// The row's field types: the record's, with the applications and the shortcuts as
// their JSON texts.
namespace settings_row_types {
using namespace settings_types;
using Apps = std::string;
using Shortcuts = std::string;
}  // namespace settings_row_types

// One row of user_settings_entries, with the record's fields; times as read
// back (local, whole seconds).
struct UserSettingsEntry {
  using D = SettingsDefaults;
#define CORVANE_SETTINGS_MEMBER(member, kind, key, fallback, ...) \
  settings_row_types::kind member = fallback;
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_MEMBER)
#undef CORVANE_SETTINGS_MEMBER

  bool operator==(const UserSettingsEntry&) const = default;
  // "UserSettingsEntry(userId: ..., ...)" in column order.
  std::string toString() const;
};

// The values of an insert-or-update: the program always writes every column.
using UserSettingsEntriesCompanion = UserSettingsEntry;

}  // namespace corvane
