/*
 * Declares the data model of an item–tag link: four plain fields mirrored by the entity, a JSON
 * form, and field-by-field equality.
 */
#pragma once

#include <string>

#include "corvane/features/clipboard/domain/entities/clipboard_item_tag.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

struct ClipboardItemTagModel {
  std::string clipboardItemId;
  foundation::DateTime createdAt;
  std::string tagId;
  foundation::DateTime updatedAt;

  static ClipboardItemTagModel fromEntity(const ClipboardItemTag& link);
  ClipboardItemTag toEntity() const;
  foundation::Json toJson() const;
  // Every key is required.
  static ClipboardItemTagModel fromJson(const foundation::Json& json);

  // Defaulted: compares the four members in declaration order.
  bool operator==(const ClipboardItemTagModel&) const = default;
};

}  // namespace corvane
