/*
 * Lists each event name the app sends, with the parameter keys allowed for it. find scans that
 * list in order, and the Firebase service drops any name or key it cannot find there.
 */
#include "corvane/core/analytics/analytics_events.h"

namespace corvane::analytics_events {

const std::vector<CataloguedEvent>& catalogue() {
  // Built on the first call; an empty list means the event takes no parameters.
  static const std::vector<CataloguedEvent> events = {
      {kAppFirstLaunch, {}},
      {kAppOpened, {"day_bucket"}},
      {kScreenEntered, {"screen_name"}},
      {kScreenExited, {"screen_name"}},
      {kClipboardItemCaptured, {}},
      {kClipboardFirstItemCaptured, {}},
      {kClipboardItemUsed, {}},
      {kItemAutoDeleted, {"reason"}},
      {kShareUsed, {"content_type"}},
      {kSearchUsed, {}},
      {kPasteToAppUsed, {}},
  };
  return events;
}

const CataloguedEvent* find(std::string_view name) {
  for (const auto& event : catalogue()) {
    if (event.name == name) return &event;
  }
  return nullptr;
}

}  // namespace corvane::analytics_events
