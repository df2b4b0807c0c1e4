/*
 * Declares the data model of a tag: six fields mirrored by the entity, its JSON form and
 * memberwise equality.
 */
#pragma once

#include <string>

#include "corvane/features/clipboard/domain/entities/tag.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

struct TagModel {
  std::string color;
  foundation::DateTime createdAt;
  std::string id;
  foundation::DateTime updatedAt;
  std::string userId;
  std::string name;

  static TagModel fromEntity(const Tag& tag);
  Tag toEntity() const;
  foundation::Json toJson() const;
  // Every key is required.
  static TagModel fromJson(const foundation::Json& json);

  // Defaulted: equal when all six members are equal.
  bool operator==(const TagModel&) const = default;
};

}  // namespace corvane
