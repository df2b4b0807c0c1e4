/*
 * Holds the rail's expanded flag and persists it as a one-key JSON object through the hydrated
 * base.
 */
#include "corvane/app/sidebar/presentation/sidebar_cubit.h"

namespace corvane {

SidebarCubit::SidebarCubit() : HydratedCubit("SidebarCubit", true) { hydrate(); }

std::optional<bool> SidebarCubit::fromJson(const foundation::Json& json) {
  auto it = json.find("isExpanded");
  // A missing or null key reads as unfolded. Any non-boolean value throws.
  if (it == json.end() || it->is_null()) return true;
  if (!it->is_boolean()) throw foundation::Exception("\"isExpanded\" is not a boolean");
  return it->get<bool>();
}

std::optional<foundation::Json> SidebarCubit::toJson(const bool& expanded) {
  return foundation::Json{{"isExpanded", expanded}};
}

}  // namespace corvane
