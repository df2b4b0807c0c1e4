#pragma once

#include <optional>
#include <string>

#include "corvane/core/platform/source_app/source_app.h"
#include "foundation/json/json.h"

namespace corvane {

// The serialisable form of SourceApp. The plain JSON form never carries the
// icon; the form with icon adds it as Base64.
struct SourceAppModel {
  std::string bundleId;
  std::string name;
  std::optional<foundation::Bytes> icon;

  static SourceAppModel fromEntity(const SourceApp& app);
  SourceApp toEntity() const;
  // An icon that is not given keeps the present one.
  SourceAppModel copyWith(std::optional<foundation::Bytes> newIcon = std::nullopt) const;

  // {"bundle_id", "name"}; reading throws when either is absent or not a text.
  foundation::Json toJson() const;
  static SourceAppModel fromJson(const foundation::Json& json);
  // Adds "icon" (Base64) when an icon is present; reads it when present and not null.
  foundation::Json toJsonWithIcon() const;
  static SourceAppModel fromJsonWithIcon(const foundation::Json& json);
};

}  // namespace corvane
