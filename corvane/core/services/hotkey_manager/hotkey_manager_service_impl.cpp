/*
 * Keeps at most one hot key per action; registered_ mirrors what the facility accepted. Each
 * grab's callback detaches handleHotkeyPress, which dispatches to the press targets. pause() and
 * resume() nest through pauses_: while paused, registrations and removals only change registered_,
 * and the last resume grabs again whatever it still holds. Failures are logged; initialize,
 * registerHotkey, unregisterHotkey and unregisterAll also rethrow them, while pause,
 * registerDefaultHotkeys and loadShortcutsFromMap swallow them.
 */
#include "corvane/core/services/hotkey_manager/hotkey_manager_service_impl.h"

#include <algorithm>
#include <set>

#include "corvane/core/services/hotkey_manager/hotkey_utils.h"
#include "foundation/async/detach.h"
#include "foundation/log/log.h"

namespace corvane {

using platform::HotKey;

namespace {

const foundation::Log kLog("hotkeys", "HotkeyManagerService");

// Reads std::current_exception, so it only reports something when called inside a catch handler.
void logFailure(const std::string& text) {
  const auto e = std::current_exception();
  kLog.error(text, e, foundation::stackTraceOf(e));
}

std::string key(ShortcutAction action) { return std::string(action.key()); }

}  // namespace

HotkeyManagerServiceImpl::HotkeyManagerServiceImpl(
    std::shared_ptr<platform::HotKeyFacility> facility, std::shared_ptr<HotkeyPressTargets> targets)
    : facility_(std::move(facility)), targets_(std::move(targets)) {}

// A no-op once it has succeeded. It first clears every grab the facility holds, and initialized_
// is set only after that, so a failed attempt can be retried.
QCoro::Task<void> HotkeyManagerServiceImpl::initialize() {
  if (initialized_) co_return;
  try {
    auto cleared = facility_->unregisterAll();
    co_await std::move(cleared);
    initialized_ = true;
    kLog.info("Hotkey manager initialized");
  } catch (...) {
    logFailure("Error initializing hotkey manager");
    throw;
  }
}

// Each default is registered in turn; the first failure is logged, skips the rest and is not
// rethrown.
QCoro::Task<void> HotkeyManagerServiceImpl::registerDefaultHotkeys() {
  try {
    auto window = registerHotkey(ShortcutAction::toggleWindow,
                                 *HotkeyUtils::defaultHotkey(ShortcutAction::toggleWindow));
    co_await std::move(window);
    auto incognito = registerHotkey(ShortcutAction::toggleIncognito,
                                    *HotkeyUtils::defaultHotkey(ShortcutAction::toggleIncognito));
    co_await std::move(incognito);
    kLog.info("Registered default hotkeys");
  } catch (...) {
    logFailure("Error registering default hotkeys");
  }
}

QCoro::Task<void> HotkeyManagerServiceImpl::registerHotkey(ShortcutAction action, HotKey hotKey) {
  try {
    // Removing the action's old binding first keeps one entry per action; if the new grab then
    // fails, the action is left unbound.
    auto previous = unregisterHotkey(action);
    co_await std::move(previous);
    // While paused the binding is only recorded; the last resume() grabs it.
    if (pauses_ == 0) {
      auto registering = grab(action, hotKey);
      co_await std::move(registering);
    }
    // Appended only after a successful grab, so registered_ holds only what the facility accepted.
    registered_.emplace_back(action, hotKey);
    kLog.info("Registered hotkey for " + key(action) + ": " + HotkeyUtils::describe(hotKey));
  } catch (...) {
    logFailure("Error registering hotkey for " + key(action));
    throw;
  }
}

QCoro::Task<void> HotkeyManagerServiceImpl::grab(ShortcutAction action, const HotKey& hotKey) {
  // The callback captures this, so the service must outlive its grabs. Detaching lets the callback
  // return without awaiting the action.
  auto registering = facility_->registerHotKey(hotKey, [this, action](const HotKey&) {
    foundation::detach(handleHotkeyPress(action), "Handling a hotkey press",
                       "HotkeyManagerService");
  });
  co_await std::move(registering);
}

QCoro::Task<void> HotkeyManagerServiceImpl::pause() {
  // The count rises even when the release fails; e.g. two pauses make pauses_ 2 and call
  // unregisterAll once.
  if (pauses_++ > 0) co_return;
  try {
    auto cleared = facility_->unregisterAll();
    co_await std::move(cleared);
    kLog.info("Paused hotkeys");
  } catch (...) {
    logFailure("Error pausing hotkeys");
  }
}

QCoro::Task<void> HotkeyManagerServiceImpl::resume() {
  // An unmatched resume does nothing. After two pauses, the first resume only lowers pauses_ to 1,
  // and the second regrabs.
  if (pauses_ == 0 || --pauses_ > 0) co_return;
  // A binding the desktop now refuses is dropped, as a refused registration is.
  const auto bindings = registered_;
  for (const auto& [action, hotKey] : bindings) {
    // Replaced or dropped by a registration that ran meanwhile (and grabbed its own).
    const bool current = std::any_of(registered_.begin(), registered_.end(), [&](const auto& e) {
      // Matching on the identifier skips a binding that a newer registration replaced, since each
      // parsed hot key gets a fresh identifier.
      return e.first == action && e.second.identifier == hotKey.identifier;
    });
    if (!current) continue;
    try {
      auto grabbing = grab(action, hotKey);
      co_await std::move(grabbing);
    } catch (...) {
      logFailure("Error restoring hotkey for " + key(action));
      std::erase_if(registered_, [&](const auto& entry) { return entry.first == action; });
    }
  }
  kLog.info("Resumed hotkeys");
}

QCoro::Task<void> HotkeyManagerServiceImpl::unregisterHotkey(ShortcutAction action) {
  auto it = std::find_if(registered_.begin(), registered_.end(),
                         [&](const auto& entry) { return entry.first == action; });
  if (it == registered_.end()) co_return;
  const HotKey hotKey = it->second;
  try {
    // Nothing is grabbed while paused, so only the record is removed.
    if (pauses_ == 0) {
      auto unregistering = facility_->unregister(hotKey);
      co_await std::move(unregistering);
    }
    // Erased only after the facility released the key; on a failure the entry stays and the error
    // is rethrown.
    std::erase_if(registered_, [&](const auto& entry) { return entry.first == action; });
    kLog.info("Unregistered hotkey for " + key(action));
  } catch (...) {
    logFailure("Error unregistering hotkey for " + key(action));
    throw;
  }
}

QCoro::Task<void> HotkeyManagerServiceImpl::unregisterAll() {
  try {
    auto cleared = facility_->unregisterAll();
    co_await std::move(cleared);
    // Cleared only after the facility succeeded; pauses_ is left as it is.
    registered_.clear();
    kLog.info("Unregistered all hotkeys");
  } catch (...) {
    logFailure("Error unregistering all hotkeys");
    throw;
  }
}

// Walks the map in key order. Unknown keys and unparsable texts are logged and skipped, each valid
// entry is registered anew, and then every registered action not applied is unregistered. E.g.
// with toggle_window and clear_clipboard registered, the map {toggle_window: "Ctrl+Shift+V", foo:
// "x"} skips foo, re-registers toggle_window and unregisters clear_clipboard. A rethrown
// registration failure ends the load at that entry.
QCoro::Task<void> HotkeyManagerServiceImpl::loadEntries(
    const std::map<std::string, std::string>& shortcuts) {
  std::set<ShortcutAction> applied;
  for (const auto& [entryKey, text] : shortcuts) {
    const std::optional<ShortcutAction> action = ShortcutAction::fromKey(entryKey);
    if (!action) {
      std::string available;
      for (ShortcutAction a : ShortcutAction::values())
        available += (available.empty() ? "" : ", ") + key(a);
      kLog.info("Skipping unknown shortcut action: " + entryKey +
                ". Available actions: " + available);
      continue;
    }
    std::optional<HotKey> hotKey = HotkeyUtils::parseHotkeyString(text);
    if (!hotKey) {
      kLog.info("Invalid hotkey string for action " + entryKey + ": " + text);
      continue;
    }
    auto registering = registerHotkey(*action, std::move(*hotKey));
    co_await std::move(registering);
    applied.insert(*action);
  }
  // Actions the map no longer binds, or binds to a text that does not parse.
  std::vector<ShortcutAction> snapshot;
  // A snapshot is needed because unregisterHotkey erases from registered_ while the loop runs.
  for (const auto& entry : registered_) snapshot.push_back(entry.first);
  for (ShortcutAction action : snapshot) {
    if (applied.count(action)) continue;
    auto unregistering = unregisterHotkey(action);
    co_await std::move(unregistering);
    kLog.info("Unregistered deleted shortcut for " + key(action));
  }
  // The count is the map's size, skipped entries included.
  kLog.info("Loaded " + std::to_string(shortcuts.size()) + " shortcuts from settings");
}

QCoro::Task<void> HotkeyManagerServiceImpl::loadShortcutsFromMap(
    std::map<std::string, std::string> shortcuts) {
  try {
    auto loading = loadEntries(shortcuts);
    co_await std::move(loading);
  } catch (...) {
    logFailure("Error loading shortcuts from map");
  }
}

// If unregisterAll throws, the error propagates and initialized_ stays true; pauses_ is not reset.
QCoro::Task<void> HotkeyManagerServiceImpl::dispose() {
  auto cleared = unregisterAll();
  co_await std::move(cleared);
  initialized_ = false;
}

// Runs detached from the grab callback, so every failure ends here as a log entry.
QCoro::Task<void> HotkeyManagerServiceImpl::handleHotkeyPress(ShortcutAction action) {
  try {
    kLog.info("Hotkey pressed: " + key(action));
    switch (action.value()) {
      case ShortcutAction::toggleWindow: {
        auto handled = handleToggleWindow();
        co_await std::move(handled);
        break;
      }
      case ShortcutAction::toggleIncognito: {
        auto handled = handleToggleIncognito();
        co_await std::move(handled);
        break;
      }
      case ShortcutAction::clearClipboard: {
        auto handled = handleClearClipboard();
        co_await std::move(handled);
        break;
      }
      case ShortcutAction::searchClipboard: {
        auto handled = handleSearchClipboard();
        co_await std::move(handled);
        break;
      }
    }
  } catch (...) {
    logFailure("Error handling hotkey press for " + key(action));
  }
}

QCoro::Task<void> HotkeyManagerServiceImpl::handleToggleWindow() {
  try {
    auto toggled = targets_->toggleWindow();
    co_await std::move(toggled);
    // Called only after the toggle completed without throwing.
    targets_->onToggleWindowShortcutUsed();
  } catch (...) {
    logFailure("Error toggling window");
  }
}

QCoro::Task<void> HotkeyManagerServiceImpl::handleToggleIncognito() {
  try {
    // Before any settings value there is nothing to switch.
    const std::optional<bool> on = targets_->incognitoMode();
    if (!on) co_return;
    auto updated = targets_->updateIncognitoMode(!*on);
    co_await std::move(updated);
  } catch (...) {
    logFailure("Error toggling incognito mode");
  }
}

QCoro::Task<void> HotkeyManagerServiceImpl::handleClearClipboard() {
  try {
    auto cleared = targets_->clearClipboard();
    co_await std::move(cleared);
  } catch (...) {
    logFailure("Error clearing clipboard");
  }
}

QCoro::Task<void> HotkeyManagerServiceImpl::handleSearchClipboard() {
  try {
    // Searching the clipboard runs the same handler as toggling the window, including the
    // onboarding notice.
    auto handled = handleToggleWindow();
    co_await std::move(handled);
  } catch (...) {
    logFailure("Error handling search clipboard");
  }
}

}  // namespace corvane
