/*
 * Covers the JSON forms of SourceAppModel, the validity and text of SourceApp, and how
 * ClipboardData reads the source application from its metadata.
 */
#include <gtest/gtest.h>

#include "corvane/core/clipboard_manager/clipboard_data.h"
#include "corvane/core/platform/source_app/source_app_model.h"

using namespace corvane;
using foundation::Json;

// toJson leaves the icon out and toJsonWithIcon adds it as Base64 text. fromJson ignores an icon,
// while fromJsonWithIcon reads it and treats null as none. A missing or non-text bundle id, a
// non-object and bad Base64 all throw.
TEST(SourceAppModel, JsonFormsKeepTheIconOnlyInTheIconForm) {
  SourceAppModel m{"org.example.Editor", "Editor", foundation::Bytes{1, 2, 3}};
  EXPECT_EQ(m.toJson().dump(), R"({"bundle_id":"org.example.Editor","name":"Editor"})");
  EXPECT_EQ(m.toJsonWithIcon().dump(),
            R"({"bundle_id":"org.example.Editor","name":"Editor","icon":"AQID"})");
  EXPECT_FALSE(SourceAppModel::fromJson(m.toJsonWithIcon()).icon.has_value());
  EXPECT_EQ(SourceAppModel::fromJsonWithIcon(m.toJsonWithIcon()).icon, m.icon);
  EXPECT_FALSE(
      SourceAppModel::fromJsonWithIcon(Json{{"bundle_id", "a"}, {"name", "b"}, {"icon", nullptr}})
          .icon);
  for (const Json& bad : {Json{{"name", "b"}}, Json{{"bundle_id", 5}, {"name", "b"}}, Json::array(),
                          Json{{"bundle_id", "a"}, {"name", "b"}, {"icon", "%%"}}})
    EXPECT_ANY_THROW(SourceAppModel::fromJsonWithIcon(bad)) << bad.dump();
}

TEST(SourceApp, ValidityAndText) {
  // Blank by the hasher's trim: Unicode white space, U+0085 and U+FEFF too.
  for (const char* blank : {"", " \t", "\u00a0\u3000", "\u0085\ufeff\u2029"})
    EXPECT_FALSE((SourceApp{blank, "x", std::nullopt}).isValid()) << blank;
  // A zero-width space and a lone 0xFF byte count as non-blank, as does an id with surrounding
  // spaces.
  for (const char* valid : {" a ", "\u00a0a", "\u200b", "\xff"})
    EXPECT_TRUE((SourceApp{valid, "x", std::nullopt}).isValid()) << valid;
  // The text form shows "icon: No" when there is no icon.
  EXPECT_EQ((SourceApp{"id", "Name", std::nullopt}).toString(),
            "SourceApp(bundleId: id, name: Name, icon: No)");
}

// No metadata, or metadata without "source_app", gives nothing. The source app is read without its
// icon, and a non-object value throws.
TEST(ClipboardData, SourceAppFromMetadata) {
  ClipboardData d;
  EXPECT_FALSE(d.sourceApp());
  d.metadata = Json::object();
  EXPECT_FALSE(d.sourceApp());
  d.metadata = Json{{"source_app", {{"bundle_id", "b"}, {"name", "N"}, {"icon", "AQID"}}}};
  auto app = d.sourceApp();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->bundleId, "b");
  EXPECT_FALSE(app->icon) << "read without the icon";
  d.metadata = Json{{"source_app", "oops"}};
  EXPECT_ANY_THROW(d.sourceApp());
  EXPECT_EQ(toString(ClipboardContentType::url), "ClipboardContentType.url");
}
