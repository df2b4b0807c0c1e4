/*
 * Checks the auth user model. toJson writes seven keys in a fixed order, with a UTC time ending in
 * Z and a local time without a zone. fromJson, toEntity and fromEntity return equal values. Only
 * id is required. fromSupabaseUser takes the display name from full_name before name.
 */
#include "corvane/features/auth/data/models/user_model.h"

#include <gtest/gtest.h>

using namespace corvane;
using foundation::DateTime;
using foundation::Json;

TEST(UserModel, JsonHasTheSevenKeysInOrderAndRoundTrips) {
  const UserModel model{"u1",
                        "ada@example.com",
                        "Ada",
                        std::nullopt,
                        Json{{"full_name", "Ada"}},
                        DateTime::utc(2024, 5, 1, 10),
                        DateTime::local(2025, 1, 1, 12, 0, 0, 5)};
  const Json json = model.toJson();
  EXPECT_EQ(json.dump(),
            R"({"id":"u1","email":"ada@example.com","display_name":"Ada","phone":null,)"
            R"("user_metadata":{"full_name":"Ada"},"created_at":"2024-05-01T10:00:00.000Z",)"
            R"("last_sign_in_at":"2025-01-01T12:00:00.005"})");
  EXPECT_EQ(UserModel::fromJson(json), model);
  EXPECT_EQ(UserModel::fromJson(json).toEntity(), model.toEntity());
  EXPECT_EQ(UserModel::fromEntity(model.toEntity()), model);
  // With only an id, every other field reads back empty, so all the other keys are optional.
  EXPECT_EQ(UserModel::fromJson(Json{{"id", "u2"}}), (UserModel{"u2", {}, {}, {}, {}, {}, {}}));
  // A missing id and an id that is not a string both raise UserModelFormatError.
  EXPECT_THROW(UserModel::fromJson(Json{{"email", "x"}}), UserModelFormatError);
  EXPECT_THROW(UserModel::fromJson(Json{{"id", 5}}), UserModelFormatError);
}

TEST(UserModel, FromTheBackendUserTakesFullNameBeforeName) {
  struct Case {
    Json metadata;
    std::optional<std::string> displayName;
  };
  // Three cases: both names present, where full_name wins; only name; and empty metadata, which
  // gives no display name.
  for (const Case& c : {Case{{{"full_name", "Ada L"}, {"name", "ada"}}, "Ada L"},
                        Case{{{"name", "ada"}}, "ada"}, Case{Json::object(), std::nullopt}}) {
    const auto user =
        sdk::backend::BackendUser::fromJson({{"id", "u1"},
                                             {"email", "a@b.c"},
                                             {"user_metadata", c.metadata},
                                             {"created_at", "2024-05-01T10:00:00.000000Z"}});
    const UserModel model = UserModel::fromSupabaseUser(user);
    EXPECT_EQ(model.displayName, c.displayName) << c.metadata.dump();
    EXPECT_EQ(model.metadata, c.metadata);
    // The backend's microsecond timestamp equals a whole-hour UTC time, and the absent
    // last_sign_in_at stays empty.
    EXPECT_EQ(model.createdAt, DateTime::utc(2024, 5, 1, 10));
    EXPECT_FALSE(model.lastSignInAt);
  }
}
