#pragma once

#include <string_view>
#include <vector>

namespace corvane::analytics_events {

// Every event the system sends; no other name leaves the process.
inline constexpr std::string_view kAppFirstLaunch = "app_first_launch";
inline constexpr std::string_view kAppOpened = "app_opened";
inline constexpr std::string_view kScreenEntered = "screen_entered";
inline constexpr std::string_view kScreenExited = "screen_exited";
inline constexpr std::string_view kClipboardItemCaptured = "clipboard_item_captured";
inline constexpr std::string_view kClipboardFirstItemCaptured = "clipboard_first_item_captured";
inline constexpr std::string_view kClipboardItemUsed = "clipboard_item_used";
inline constexpr std::string_view kItemAutoDeleted = "item_auto_deleted";
inline constexpr std::string_view kShareUsed = "share_used";
inline constexpr std::string_view kSearchUsed = "search_used";
inline constexpr std::string_view kPasteToAppUsed = "paste_to_app_used";

struct CataloguedEvent {
  std::string_view name;
  std::vector<std::string_view> parameters;
};

const std::vector<CataloguedEvent>& catalogue();
// The event of that (cleaned) name, or null when the system does not send it.
const CataloguedEvent* find(std::string_view name);

}  // namespace corvane::analytics_events
