/*
 * Tests the settings record in its two forms: UserSettingsModel's JSON reading and writing, and
 * the UserSettings entity's initial values, copyWith, equality, hash and text form. sample() fills
 * every field with a value different from the defaults, and most JSON tests start from its output
 * and change one key. The writer's exact key order and UTC time text are checked. The reader is
 * checked for defaults on missing or null keys, number truncation, ignored icons and throwing on
 * bad input. The last test changes one field at a time and requires the change to show in
 * equality, hash and text. It also requires the change to survive both the JSON form and the
 * SettingsDatabase row form.
 */
#include <gtest/gtest.h>

#include "corvane/core/settings/user_settings_model.h"
#include "corvane/features/settings/data/database/settings_database.h"
#include "foundation/async/clock.h"
#include "tests/fakes/fake_clock.h"

using namespace corvane;
using foundation::DateTime;
using foundation::Json;

namespace {

// Every field differs from UserSettings::initial. The two times carry a 250 ms and a 5 µs fraction
// so the writer's fraction text is visible. The excluded app has icon bytes that the JSON form
// must leave out.
UserSettingsModel sample() {
  UserSettingsModel m;
  m.userId = "u1";
  m.theme = "light";
  m.shortcuts = {{"toggle_window", "Cmd + Shift + L"}};
  m.autoSync = true;
  m.syncIntervalMinutes = 15;
  m.maxHistoryItems = 2000;
  m.retentionDays = 30;
  m.showSourceApp = false;
  m.previewImages = false;
  m.previewLinks = true;
  m.createdAt = DateTime::utc(2024, 3, 1, 8, 30, 0, 250);
  // Expected output below shows the fraction rule: 250 ms is written as ".250" and 5 µs as
  // ".000005", so six digits appear only when there are microseconds.
  m.updatedAt = DateTime::utc(2024, 3, 2, 9, 0, 0, 0, 5);
  m.incognitoMode = true;
  m.excludedApps = {SourceAppModel{"com.a", "A", foundation::Bytes{1, 2}}};
  m.incognitoSessionDurationMinutes = 15;
  m.incognitoSessionEndTime = DateTime::utc(2024, 3, 2, 9, 15);
  return m;
}

}  // namespace

// The whole dump is compared as one string, so key order is part of what is tested, not only the
// values. The excluded app appears as bundle_id and name only.
TEST(UserSettingsModelJson, WritesKeysInOrderWithUtcTimesAndNoIcons) {
  const std::string expected =
      R"({"user_id":"u1","theme":"light","shortcuts":{"toggle_window":"Cmd + Shift + L"},)"
      R"("auto_sync":true,"sync_interval_minutes":15,"max_history_items":2000,)"
      R"("retention_days":30,"show_source_app":false,"preview_images":false,)"
      R"("preview_links":true,"created_at":"2024-03-01T08:30:00.250Z",)"
      R"("updated_at":"2024-03-02T09:00:00.000005Z","incognito_mode":true,)"
      R"("excluded_apps":[{"bundle_id":"com.a","name":"A"}],)"
      R"("incognito_session_duration_minutes":15,)"
      R"("incognito_session_end_time":"2024-03-02T09:15:00.000Z"})";
  EXPECT_EQ(sample().toJson().dump(), expected);
}

// A time read back from the database is local; written without a zone it
// would shift by the UTC offset at the backend.
TEST(UserSettingsModelJson, LocalTimesAreWrittenAsUtcAndReadBackAtTheSameInstant) {
  UserSettingsModel m = sample();
  // toLocal keeps the instant, so toJson must convert back: 08:30:00.250 UTC shown as local time
  // is still written "2024-03-01T08:30:00.250Z" in any zone.
  m.createdAt = m.createdAt.toLocal();
  m.incognitoSessionEndTime = m.incognitoSessionEndTime->toLocal();
  const Json j = m.toJson();
  EXPECT_EQ(j["created_at"], "2024-03-01T08:30:00.250Z");
  EXPECT_EQ(j["incognito_session_end_time"], "2024-03-02T09:15:00.000Z");
  const auto back = UserSettingsModel::fromJson(j);
  // Instants are compared as microsecond counts, so the check holds whether the value read back is
  // UTC or local.
  EXPECT_EQ(back.createdAt.microsecondsSinceEpoch(), m.createdAt.microsecondsSinceEpoch());

  Json zoneless = j;
  // A local time's ISO text carries no "Z"; the reader must keep it local yet at the same instant,
  // as the next two checks require.
  zoneless["created_at"] = DateTime::utc(2024, 3, 1, 8, 30).toLocal().toIso8601String();
  const auto local = UserSettingsModel::fromJson(zoneless);
  EXPECT_FALSE(local.createdAt.isUtc());
  EXPECT_EQ(local.createdAt.toUtc(), DateTime::utc(2024, 3, 1, 8, 30));
}

TEST(UserSettingsModelJson, ReadsDefaultsForMissingAndNullKeys) {
  // The first pass leaves the optional keys out; the second sends each as JSON null. Both must
  // give the same defaults.
  for (bool withNulls : {false, true}) {
    Json j = {{"user_id", "anonymous"},
              {"created_at", "2024-01-01T00:00:00.000Z"},
              {"updated_at", "2024-01-01T00:00:00.000Z"}};
    if (withNulls) {
      for (const char* key : {"theme", "shortcuts", "auto_sync", "sync_interval_minutes",
                              "max_history_items", "retention_days", "show_source_app",
                              "preview_images", "preview_links", "incognito_mode", "excluded_apps",
                              "incognito_session_duration_minutes", "incognito_session_end_time"})
        j[key] = nullptr;
    }
    const auto m = UserSettingsModel::fromJson(j);
    // These defaults match UserSettings::initial field for field, except shortcuts.
    EXPECT_EQ(m.theme, "dark");
    EXPECT_TRUE(m.shortcuts.empty()) << "unlike a new record, which has toggle_window";
    EXPECT_TRUE(m.excludedApps.empty());
    EXPECT_FALSE(m.autoSync);
    EXPECT_EQ(m.syncIntervalMinutes, 60);
    EXPECT_EQ(m.maxHistoryItems, 30);
    EXPECT_EQ(m.retentionDays, 7);
    EXPECT_TRUE(m.showSourceApp && m.previewImages && m.previewLinks);
    EXPECT_FALSE(m.incognitoMode);
    // The session fields stay empty optionals, not zero, when the key is missing or null.
    EXPECT_FALSE(m.incognitoSessionDurationMinutes);
    EXPECT_FALSE(m.incognitoSessionEndTime);
  }
}

// Numbers are cut toward zero, not rounded or floored: 15.9 gives 15, 7.0 gives 7, and -2.5 gives
// -2 rather than -3. An "icon" key in an excluded app is read past without error and leaves the
// icon unset.
TEST(UserSettingsModelJson, TruncatesNumbersAndIgnoresIconsWhenReading) {
  Json j = sample().toJson();
  j["sync_interval_minutes"] = 15.9;
  j["retention_days"] = 7.0;
  j["incognito_session_duration_minutes"] = -2.5;
  j["excluded_apps"] = Json::parse(R"([{"bundle_id":"b","name":"N","icon":"AAAA"}])");
  const auto m = UserSettingsModel::fromJson(j);
  EXPECT_EQ(m.syncIntervalMinutes, 15);
  EXPECT_EQ(m.retentionDays, 7);
  EXPECT_EQ(m.incognitoSessionDurationMinutes, -2);
  ASSERT_EQ(m.excludedApps.size(), 1u);
  EXPECT_EQ(m.excludedApps[0].bundleId, "b");
  EXPECT_FALSE(m.excludedApps[0].icon);
}

TEST(UserSettingsModelJson, NullSessionFieldsAreWrittenAsNull) {
  UserSettingsModel m = sample();
  m.incognitoSessionDurationMinutes.reset();
  m.incognitoSessionEndTime.reset();
  const Json j = m.toJson();
  // The contains check tells an explicit null apart from a left-out key; both session fields must
  // be written as null.
  ASSERT_TRUE(j.contains("incognito_session_duration_minutes"));
  EXPECT_TRUE(j["incognito_session_duration_minutes"].is_null());
  EXPECT_TRUE(j["incognito_session_end_time"].is_null());
}

// Each case breaks one key of a valid JSON object and parsing must throw. user_id, created_at and
// updated_at are required. Types are not coerced ("yes", "7"). Shortcuts must be an object of
// strings. Each excluded app must be an object with a name. The end time must be text.
TEST(UserSettingsModelJson, RejectsMissingRequiredKeysAndWrongKinds) {
  const Json good = sample().toJson();
  struct Case {
    const char* key;
    Json value;  // null removes the key
  };
  const Case cases[] = {
      {"user_id", nullptr},
      {"user_id", 5},
      {"created_at", nullptr},
      {"updated_at", "not a time"},
      {"theme", 1},
      {"auto_sync", "yes"},
      {"retention_days", "7"},
      {"shortcuts", Json::parse(R"({"a":1})")},
      {"shortcuts", Json::array()},
      {"excluded_apps", Json::parse(R"([{"bundle_id":"x"}])")},
      {"excluded_apps", Json::parse(R"(["plain"])")},
      {"incognito_session_end_time", 12},
  };
  for (const auto& c : cases) {
    Json j = good;
    if (c.value.is_null()) {
      j.erase(c.key);
    } else {
      j[c.key] = c.value;
    }
    EXPECT_ANY_THROW(UserSettingsModel::fromJson(j)) << c.key << " = " << c.value.dump();
  }
}

// initial takes its times from the clock, here a FakeClock at 2025-05-01 10:00 UTC.
TEST(UserSettings, NewRecordCopiesAndEquality) {
  foundation::FakeClock clock(DateTime::utc(2025, 5, 1, 10));
  const auto s = UserSettings::initial("anonymous", clock);
  EXPECT_EQ(s.userId, "anonymous");
  EXPECT_EQ(s.theme, "dark");
  EXPECT_EQ(s.shortcuts,
            (std::map<std::string, std::string>{{"toggle_window", "Cmd + Shift + L"}}));
  EXPECT_EQ(s.syncIntervalMinutes, 60);
  EXPECT_EQ(s.maxHistoryItems, 30);
  EXPECT_EQ(s.retentionDays, 7);
  EXPECT_TRUE(s.showSourceApp && s.previewImages && s.previewLinks);
  EXPECT_FALSE(s.autoSync || s.incognitoMode);
  EXPECT_TRUE(s.createdAt.isUtc());

  // copyWith takes designated fields. Plain fields take the new value. The optional session fields
  // take a function returning the new optional, so a function that returns an empty optional
  // clears the field, and leaving the field out keeps it.
  const auto timed =
      s.copyWith({.incognitoMode = true,
                  .incognitoSessionDurationMinutes = [] { return std::optional(15); },
                  .incognitoSessionEndTime =
                      [&] { return std::optional(clock.now().add(std::chrono::minutes(15))); }});
  EXPECT_EQ(timed.userId, s.userId);
  EXPECT_EQ(timed.incognitoSessionDurationMinutes, 15);
  const auto kept = timed.copyWith({.theme = "light"});
  EXPECT_EQ(kept.incognitoSessionEndTime, timed.incognitoSessionEndTime);
  const auto cleared =
      timed.copyWith({.incognitoSessionEndTime = [] { return std::optional<DateTime>(); }});
  EXPECT_FALSE(cleared.incognitoSessionEndTime);
  EXPECT_EQ(cleared.incognitoSessionDurationMinutes, 15);

  // Entity to model and back yields an equal record, so the model drops nothing the entity
  // compares.
  EXPECT_EQ(s, UserSettingsModel::fromEntity(s).toEntity());
  // A one-second shift in updatedAt alone must break equality, so timestamps are part of it.
  const auto later = s.copyWith({.updatedAt = s.updatedAt.add(std::chrono::seconds(1))});
  EXPECT_NE(s, later) << "records differing only in updatedAt";
  // A copy hashes the same as the original.
  EXPECT_EQ(std::hash<UserSettings>()(s), std::hash<UserSettings>()(UserSettings(s)));
}

TEST(UserSettings, TextForms) {
  foundation::FakeClock clock(DateTime::utc(2025, 5, 1, 10));
  const auto s = UserSettings::initial("anonymous", clock);
  // Times print as ISO text with milliseconds and Z, empty optionals as "null", maps in braces and
  // lists in brackets. Field order differs from the JSON key order.
  EXPECT_EQ(s.toString(),
            "UserSettings(userId: anonymous, theme: dark, excludedApps: [], shortcuts: "
            "{toggle_window: Cmd + Shift + L}, autoSync: false, syncIntervalMinutes: 60, "
            "maxHistoryItems: 30, retentionDays: 7, showSourceApp: true, incognitoMode: false, "
            "previewImages: true, previewLinks: true, createdAt: 2025-05-01T10:00:00.000Z, "
            "updatedAt: 2025-05-01T10:00:00.000Z, incognitoSessionDurationMinutes: null, "
            "incognitoSessionEndTime: null)");
  // rfind from position 0 can only match at the start, so this is a starts-with test on the
  // model's text form.
  EXPECT_EQ(
      UserSettingsModel::fromEntity(s).toString().rfind("UserSettingsModel(userId: anonymous, "
                                                        "theme: dark, shortcuts: ",
                                                        0),
      0u);
}

// Each field on its own: a record changed in it alone is a different record (equality, hash
// and text form see it), and the change survives the JSON form and the database row.
TEST(UserSettings, EveryFieldCountsAndSurvivesTheStoredForms) {
  foundation::FakeClock clock(DateTime::utc(2025, 5, 1, 10));
  const auto base = UserSettings::initial("anonymous", clock);
  using Change = std::function<void(UserSettings&)>;
  // Each entry changes exactly one field away from initial's value. Shortcuts gets a new value
  // under the existing key rather than a second key.
  const std::pair<const char*, Change> changes[] = {
      {"userId", [](UserSettings& s) { s.userId = "github|7"; }},
      {"theme", [](UserSettings& s) { s.theme = "light"; }},
      {"excludedApps",
       [](UserSettings& s) {
         // No icon bytes are given, since the JSON form drops icons and a set icon would fail the
         // JSON round trip below.
         s.excludedApps = {SourceApp{"com.a", "A", {}}};
       }},
      {"shortcuts", [](UserSettings& s) { s.shortcuts["toggle_window"] = "Cmd + K"; }},
      {"autoSync", [](UserSettings& s) { s.autoSync = true; }},
      {"syncIntervalMinutes", [](UserSettings& s) { s.syncIntervalMinutes = 15; }},
      {"maxHistoryItems", [](UserSettings& s) { s.maxHistoryItems = 500; }},
      {"retentionDays", [](UserSettings& s) { s.retentionDays = 30; }},
      {"showSourceApp", [](UserSettings& s) { s.showSourceApp = false; }},
      {"incognitoMode", [](UserSettings& s) { s.incognitoMode = true; }},
      {"previewImages", [](UserSettings& s) { s.previewImages = false; }},
      {"previewLinks", [](UserSettings& s) { s.previewLinks = false; }},
      {"createdAt", [](UserSettings& s) { s.createdAt = DateTime::utc(2024, 1, 1); }},
      {"updatedAt", [](UserSettings& s) { s.updatedAt = DateTime::utc(2026, 1, 1); }},
      {"incognitoSessionDurationMinutes",
       [](UserSettings& s) { s.incognitoSessionDurationMinutes = 15; }},
      {"incognitoSessionEndTime",
       [](UserSettings& s) { s.incognitoSessionEndTime = DateTime::utc(2025, 5, 1, 11); }},
  };
  for (const auto& [field, change] : changes) {
    UserSettings changed = base;
    change(changed);
    // Uses == directly rather than EXPECT_NE, so operator== itself is tested, not operator!=.
    EXPECT_FALSE(changed == base) << field;
    EXPECT_NE(changed.hash(), base.hash()) << field;
    EXPECT_NE(changed.toString(), base.toString()) << field;
    const auto model = UserSettingsModel::fromEntity(changed);
    EXPECT_EQ(UserSettingsModel::fromJson(model.toJson()).toEntity(), changed) << field;
    // modelToCompanion makes the database row form and entryToModel reads it back; the row must
    // keep each field.
    EXPECT_EQ(SettingsDatabase::entryToModel(SettingsDatabase::modelToCompanion(model)), model)
        << field;
  }
}
