/*
 * Keeps the onboarding flags for the toggle-window shortcut tip and raises the tip. boot raises it
 * at once while it has never been seen; once seen, and while the shortcut is unused, it starts a
 * one-shot timer of kReminderDelay on the injected clock, allowing a single reminder. Every emit
 * goes through emitIfOpen, so timer callbacks and late calls do nothing after close. The timer is
 * cancelled on use, on close and in the destructor. fromJson and toJson carry the first three
 * state fields.
 */
#include "corvane/features/onboarding/presentation/onboarding_cubit.h"

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog("onboarding", "OnboardingCubit");

// A missing or null key yields the fallback; a present key of the wrong JSON kind throws, and
// fromJson turns that into no restored state.
template <typename T>
T readOr(const foundation::Json& json, const char* key, T fallback) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean())
      throw foundation::Exception(std::string("\"") + key + "\" is not a boolean");
  } else {
    if (!it->is_number_integer())
      throw foundation::Exception(std::string("\"") + key + "\" is not an integer");
  }
  return it->get<T>();
}

}  // namespace

OnboardingCubit::OnboardingCubit(std::shared_ptr<foundation::Clock> clock)
    : HydratedCubit("OnboardingCubit", OnboardingState{}), clock_(std::move(clock)) {
  hydrate();
}

OnboardingCubit::~OnboardingCubit() { reminder_.cancel(); }

void OnboardingCubit::emitIfOpen(OnboardingState next) {
  if (!isClosed()) emit(next);
}

void OnboardingCubit::boot() {
  if (state().hasUsedToggleWindowShortcut) return;
  if (!state().hasSeenToggleWindowShortcutTip) {
    // First launch: the tip is raised but not marked seen; markToggleWindowShortcutTipSeen does
    // that once the tip is shown.
    emitIfOpen(state().copyWith(true));
    return;
  }
  scheduleReminder();
}

void OnboardingCubit::scheduleReminder() {
  // A count of 1 or more means the one reminder was already given, so a stored count of 1
  // schedules nothing. Cancelling before arming keeps at most one timer pending if boot runs
  // twice.
  if (state().hasUsedToggleWindowShortcut || state().toggleWindowShortcutReminderCount >= 1) return;
  reminder_.cancel();
  reminder_ = clock_->singleShot(kReminderDelay, [this]() {
    // Checked again when the timer fires, because the shortcut may have been used during the
    // delay.
    if (isClosed() || state().hasUsedToggleWindowShortcut) return;
    // Raises the tip and adds one to the count, a field toJson writes, so that later launches stop
    // at the check above.
    emitIfOpen(state().copyWith(true, std::nullopt, std::nullopt,
                                state().toggleWindowShortcutReminderCount + 1));
  });
}

void OnboardingCubit::markToggleWindowShortcutTipSeen() {
  emitIfOpen(state().copyWith(false, true));
}

void OnboardingCubit::onToggleWindowShortcutUsed() {
  reminder_.cancel();
  emitIfOpen(state().copyWith(false, std::nullopt, true));
}

void OnboardingCubit::close() {
  reminder_.cancel();
  HydratedCubit::close();
}

std::optional<OnboardingState> OnboardingCubit::fromJson(const foundation::Json& json) {
  try {
    OnboardingState s;
    s.hasSeenToggleWindowShortcutTip = readOr(json, "hasSeenToggleWindowShortcutTip", false);
    s.hasUsedToggleWindowShortcut = readOr(json, "hasUsedToggleWindowShortcut", false);
    // Non-integer counts throw in readOr, and the whole state falls back to nothing, not just this
    // field.
    s.toggleWindowShortcutReminderCount = readOr(json, "toggleWindowShortcutReminderCount", 0);
    return s;
  } catch (...) {
    auto e = std::current_exception();
    kLog.error("Error deserializing OnboardingState: " + foundation::errorText(e), e,
               foundation::stackTraceOf(e));
    return std::nullopt;
  }
}

std::optional<foundation::Json> OnboardingCubit::toJson(const OnboardingState& state) {
  return foundation::Json{
      {"hasSeenToggleWindowShortcutTip", state.hasSeenToggleWindowShortcutTip},
      {"hasUsedToggleWindowShortcut", state.hasUsedToggleWindowShortcut},
      {"toggleWindowShortcutReminderCount", state.toggleWindowShortcutReminderCount}};
}

}  // namespace corvane
