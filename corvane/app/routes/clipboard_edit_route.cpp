/*
 * Implements the edit route's arguments, which are compared and hashed by their clipboard item,
 * and the helper that packs them into a route info.
 */
#include "corvane/app/routes/clipboard_edit_route.h"

#include "corvane/core/errors/describe.h"

namespace corvane {

bool ClipboardEditRouteArgs::equals(const RouteArgs& other) const {
  // Arguments of any other type compare unequal. key is not compared, so two argument sets that
  // differ only in key are equal.
  const auto* o = dynamic_cast<const ClipboardEditRouteArgs*>(&other);
  return o && o->clipboardItem == clipboardItem;
}

// key is also left out of the hash, which keeps the hash consistent with equals.
std::size_t ClipboardEditRouteArgs::hash() const {
  // Equal items have equal ids and content hashes.
  return std::hash<std::string>()(clipboardItem.id) ^
         (std::hash<std::string>()(clipboardItem.contentHash) << 1);
}

std::string ClipboardEditRouteArgs::toString() const {
  return "ClipboardEditRouteArgs{clipboardItem: " + describe(clipboardItem) +
         ", key: " + key.value_or("null") + "}";
}

PageRouteInfo ClipboardEditRoute(ClipboardItem clipboardItem, std::optional<std::string> key) {
  PageRouteInfo r;
  r.name = route_names::kClipboardEdit;
  r.args = std::make_shared<ClipboardEditRouteArgs>(std::move(clipboardItem), std::move(key));
  return r;
}

}  // namespace corvane
