/*
 * Keeps the accessibility permission as state, restored from storage at construction, then updated
 * by the repository's status stream and by checkPermission. Every emit goes through emitIfOpen, so
 * a stream event or a check that ends after close changes nothing. Only hasPermission is
 * persisted; isChecking comes back as false.
 */
#include "corvane/features/accessibility/presentation/accessibility_cubit.h"

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kStreamLog("accessibility", "AccessibilityCubit.listenToPermissionChanges");
const foundation::Log kCheckLog("accessibility", "AccessibilityCubit.checkPermission");
const foundation::Log kFromJsonLog("accessibility", "AccessibilityCubit.fromJson");
const foundation::Log kToJsonLog("accessibility", "AccessibilityCubit.toJson");

}  // namespace

AccessibilityCubit::AccessibilityCubit(std::shared_ptr<AccessibilityRepository> repository)
    : HydratedCubit("AccessibilityCubit", AccessibilityState{}),
      repository_(std::move(repository)) {
  hydrate();
  listenToPermissionChanges();
}

AccessibilityCubit::~AccessibilityCubit() { subscription_.cancel(); }

void AccessibilityCubit::emitIfOpen(AccessibilityState next) {
  // A check that ends after close has no one left to tell.
  if (!isClosed()) emit(next);
}

void AccessibilityCubit::listenToPermissionChanges() {
  // This replaces rather than adds: a second call leaves one subscription.
  subscription_.cancel();
  subscription_ = repository_->permissionStatusStream().listen(
      [this](const bool& granted) { emitIfOpen(state().copyWith(granted)); },
      [this](std::exception_ptr e) {
        kStreamLog.error("Permission status stream error: " + foundation::errorText(e));
        // A stream error reads as not granted and leaves isChecking as it was.
        emitIfOpen(state().copyWith(false));
      });
}

QCoro::Task<void> AccessibilityCubit::checkPermission() {
  // Marks the check as running while keeping the last known permission.
  emitIfOpen(state().copyWith(std::nullopt, true));
  try {
    auto check = repository_->checkPermission();
    const bool granted = co_await std::move(check);
    emitIfOpen(state().copyWith(granted, false));
  } catch (...) {
    auto e = std::current_exception();
    kCheckLog.error("Error checking accessibility permission: " + foundation::errorText(e), e,
                    foundation::stackTraceOf(e));
    // On failure both flags reset: no permission, and the check is over.
    emitIfOpen(AccessibilityState{false, false});
  }
}

void AccessibilityCubit::close() {
  // Stream callbacks stop before the base close runs.
  subscription_.cancel();
  HydratedCubit::close();
}

std::optional<AccessibilityState> AccessibilityCubit::fromJson(const foundation::Json& json) {
  try {
    AccessibilityState s;
    auto it = json.find("hasPermission");
    // A missing or null key keeps the default: {} and a null hasPermission both restore {false,
    // false}, while a string there throws and yields no state.
    if (it != json.end() && !it->is_null()) {
      if (!it->is_boolean()) throw foundation::Exception("\"hasPermission\" is not a boolean");
      s.hasPermission = it->get<bool>();
    }
    return s;
  } catch (...) {
    auto e = std::current_exception();
    kFromJsonLog.error("Error deserializing AccessibilityState: " + foundation::errorText(e), e,
                       foundation::stackTraceOf(e));
    return std::nullopt;
  }
}

std::optional<foundation::Json> AccessibilityCubit::toJson(const AccessibilityState& state) {
  try {
    // isChecking is never stored.
    return foundation::Json{{"hasPermission", state.hasPermission}};
  } catch (...) {
    auto e = std::current_exception();
    kToJsonLog.error("Error serializing AccessibilityState: " + foundation::errorText(e), e,
                     foundation::stackTraceOf(e));
    return std::nullopt;
  }
}

}  // namespace corvane
