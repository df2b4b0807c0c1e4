#pragma once

#include <optional>
#include <string>

#include "corvane/core/routing/page_route_info.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"

namespace corvane {

// Arguments of the edit page; equal when the items are. UI thread only, like the router.
struct ClipboardEditRouteArgs : RouteArgs {
  ClipboardItem clipboardItem;
  std::optional<std::string> key;

  ClipboardEditRouteArgs(ClipboardItem item, std::optional<std::string> k)
      : clipboardItem(std::move(item)), key(std::move(k)) {}
  bool equals(const RouteArgs& other) const override;
  std::size_t hash() const override;
  std::string toString() const override;
};

PageRouteInfo ClipboardEditRoute(ClipboardItem clipboardItem,
                                 std::optional<std::string> key = std::nullopt);

}  // namespace corvane
