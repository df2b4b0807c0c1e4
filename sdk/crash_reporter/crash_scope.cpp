/*
 * Implements the scope's changes: non-object contexts are wrapped, breadcrumbs are cut from the
 * front down to the cap, and applyTo overlays the user and contexts onto the event and replaces
 * its breadcrumbs.
 */
#include "sdk/crash_reporter/crash_scope.h"

namespace sdk {

void CrashScope::setContext(const std::string& key, const foundation::Json& value) {
  contexts_[key] = value.is_object() ? value : foundation::Json{{"value", value}};
}

void CrashScope::addBreadcrumb(CrashBreadcrumb crumb) {
  // With a cap of 0, no breadcrumb is ever kept.
  if (maxBreadcrumbs_ == 0) return;
  breadcrumbs_.push_back(std::move(crumb));
  while (breadcrumbs_.size() > maxBreadcrumbs_) breadcrumbs_.pop_front();
}

void CrashScope::applyTo(CrashEvent& event) const {
  if (user_) event.user = user_;
  for (const auto& [key, value] : contexts_.items()) event.contexts[key] = value;
  event.breadcrumbs.assign(breadcrumbs_.begin(), breadcrumbs_.end());
}

}  // namespace sdk
