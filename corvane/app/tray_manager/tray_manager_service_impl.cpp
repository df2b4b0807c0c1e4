/*
 * Keeps the tray's context menu in step with the history (TrayHistory) and the settings
 * (TrayApplication), and carries out its entries. The constructor registers the service as the
 * tray's listener and starts initialize detached. startWatchingClipboard subscribes to history and
 * settings changes, and each change rebuilds the menu. Opening the menu first sets menuTarget_,
 * rebuilds the menu so the history entries' tool tips name that target, then pops it up. A click
 * runs the entry's own onClick, then dispatches on its key. Weak copies of alive_ let detached
 * work and menu callbacks see that the service has been destroyed.
 */
#include "corvane/app/tray_manager/tray_manager_service_impl.h"

#include "corvane/core/clipboard_manager/with_timeout.h"
#include "corvane/core/services/hotkey_manager/shortcut_action.h"
#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"

namespace corvane {

using platform::TrayMenu;
using platform::TrayMenuItem;
using platform::TrayMenuItemType;

namespace {

constexpr const char* kDefaultToggleShortcut = UserSettings::kDefaultToggleWindowShortcut;

// The item keeps TrayMenuItem's default type; submenu overrides it.
TrayMenuItem entry(std::string key, std::string label, bool disabled = false) {
  TrayMenuItem item;
  item.key = std::move(key);
  item.label = std::move(label);
  item.disabled = disabled;
  return item;
}

TrayMenuItem submenu(std::string key, std::string label, std::vector<TrayMenuItem> items) {
  TrayMenuItem item = entry(std::move(key), std::move(label));
  item.type = TrayMenuItemType::submenu;
  item.submenu = std::move(items);
  return item;
}

// With no settings, returns the built-in default. Otherwise returns the text of the first shortcut
// whose key maps to toggleWindow; keys fromKey does not recognise are skipped. If none matches,
// the result is empty and the menu label ends with "=> ".
std::string toggleShortcut(const std::optional<UserSettings>& settings) {
  if (!settings) return kDefaultToggleShortcut;
  for (const auto& [key, text] : settings->shortcuts) {
    const auto action = ShortcutAction::fromKey(key);
    if (action && *action == ShortcutAction::toggleWindow) return text;
  }
  return "";
}

// Every UTF-8 byte gives at most one UTF-16 unit and every 4 bytes at least one,
// so a prefix of this many bytes, cut back to a character boundary, decides the
// 50-unit limit and holds the first 47 units exactly as the whole text would.
constexpr std::size_t kPreviewBytes = 4 * 51;

// Texts of up to kPreviewBytes bytes are decoded whole. Example: for a 300-byte text the size
// starts at 204; if byte 204 is a continuation byte (10xxxxxx), the size steps back, at most three
// times, to that character's lead byte, so the prefix ends on a whole character.
QString previewText(const std::string& text) {
  std::size_t size = text.size();
  if (size > kPreviewBytes) {
    size = kPreviewBytes;
    // Not inside a character: back over its continuation bytes.
    for (int back = 0; back < 3 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80; ++back)
      --size;
  }
  return QString::fromUtf8(text.data(), static_cast<int>(size));
}

// A bundle id made only of whitespace counts as no target, so entries copy instead of pasting.
bool canPasteInto(const std::optional<SourceApp>& app) {
  return app && !QString::fromStdString(app->bundleId).trimmed().isEmpty();
}

}  // namespace

TrayManagerServiceImpl::TrayManagerServiceImpl(std::shared_ptr<WindowController> windowController,
                                               std::shared_ptr<platform::TrayFacility> tray,
                                               TrayHistory history, TrayApplication application,
                                               std::shared_ptr<foundation::Clock> clock)
    : windowController_(std::move(windowController)),
      tray_(std::move(tray)),
      history_(std::move(history)),
      application_(std::move(application)),
      clock_(std::move(clock)) {
  // The raw this pointer stays registered with the tray until dispose, which the destructor calls.
  tray_->addListener(this);
  foundation::detach(initialize(), "Initializing the tray", "TrayManagerService");
}

// Runs dispose even when the owner never called it, so subscriptions and the listener do not
// outlive the object; dispose may therefore run twice.
TrayManagerServiceImpl::~TrayManagerServiceImpl() { dispose(); }

QCoro::Task<void> TrayManagerServiceImpl::initialize() {
  // initialized_ is set only after both awaits succeed. updateTrayMenu swallows its own errors, so
  // only a setIcon failure leaves a later initialize free to retry.
  if (initialized_) co_return;
  try {
    auto icon = tray_->setIcon(kIcon);
    co_await std::move(icon);
    auto menu = updateTrayMenu();
    co_await std::move(menu);
    initialized_ = true;
  } catch (...) {
    log_.error("Error initializing tray manager", std::current_exception());
    throw;
  }
}

// Only text, file and URL items pass through previewText; other types get fixed labels. A file
// item with no path shows "Unknown".
QString TrayManagerServiceImpl::itemPreview(const ClipboardItem& item) {
  QString text;
  switch (item.type) {
    case ClipboardItemType::text:
      text = previewText(item.content);
      break;
    case ClipboardItemType::image:
      text = QString::fromUtf8("📷 Image");
      break;
    case ClipboardItemType::file:
      text = QString::fromUtf8("📁 File: ") + previewText(item.filePath.value_or("Unknown"));
      break;
    case ClipboardItemType::url:
      text = QString::fromUtf8("🔗 ") + previewText(item.content);
      break;
    case ClipboardItemType::html:
      text = QString::fromUtf8("📄 HTML Content");
      break;
    default:
      text = "Unknown type";
  }
  // QString counts UTF-16 code units, as the cut must.
  if (text.size() <= 50) return text;
  // Example: a 60-unit text keeps its first 47 units plus "...", which is 50 units.
  return text.left(47) + "...";
}

TrayMenu TrayManagerServiceImpl::buildMenu(const ItemSlice& items,
                                           const std::optional<UserSettings>& settings) {
  // Without settings the session counts as not private.
  const bool privateSession = settings && settings->incognitoMode;
  const bool localized = application_.navigatorMounted && application_.navigatorMounted();

  std::vector<TrayMenuItem> history;
  // Every history entry shares one tool tip, chosen from menuTarget_ as it is when the menu is
  // built.
  const std::string toolTip =
      canPasteInto(menuTarget_) ? "Paste to " + menuTarget_->name : kCopyToolTip;
  for (std::size_t i = 0; i < items.size() && i < kHistoryEntries; ++i) {
    if (i > 0) history.push_back(TrayMenuItem::separator());
    TrayMenuItem item =
        entry("clipboard_item_" + std::to_string(i), itemPreview(items[i]).toStdString());
    item.toolTip = toolTip;
    // The callback carries the slice and index it was built with. The weak copy of alive_ stops it
    // once the service has been destroyed, before self is used.
    item.onClick = [self = this, alive = std::weak_ptr<int>(alive_), items, i] {
      if (alive.expired()) return;
      foundation::detach(self->pasteItem(items, i), "Pasting from the tray", "TrayManagerService");
    };
    history.push_back(std::move(item));
  }
  // The disabled placeholder keeps the history submenu from being empty.
  if (history.empty()) history.push_back(entry("empty_history", "No clipboard history", true));

  std::vector<TrayMenuItem> session;
  // In a private session only the resume entry is offered; otherwise there are three durations,
  // whose keys handleMenuItemClick maps to minutes.
  if (privateSession) {
    session.push_back(entry("stop_private_session", "Resume Tracking"));
  } else {
    session.push_back(entry("private_session_15min", "15 Minutes"));
    session.push_back(entry("private_session_1hour", "1 Hour"));
    session.push_back(entry("private_session_until_disabled", "Until Disabled"));
  }

  TrayMenu menu;
  auto& m = menu.items;
  // These keys are what handleMenuItemClick dispatches on; renaming one means changing both
  // places.
  m.push_back(entry("show_hide", "Show/Hide Window => " + toggleShortcut(settings)));
  m.push_back(TrayMenuItem::separator());
  m.push_back(submenu("private_session",
                      privateSession ? "Resume Tracking" : "Start Private Session",
                      std::move(session)));
  m.push_back(TrayMenuItem::separator());
  m.push_back(entry("copy_last_item", localized ? "Copy last item" : "Copy Last Item"));
  m.push_back(submenu("clipboard_history", "Clipboard History", std::move(history)));
  m.push_back(entry("clear_history", "Clear Clipboard History"));
  m.push_back(TrayMenuItem::separator());
  m.push_back(entry("settings", "Settings"));
  m.push_back(entry("send_feedback", "Send Feedback"));
  m.push_back(TrayMenuItem::separator());
  m.push_back(entry("check_updates", "Check for Updates"));
  m.push_back(TrayMenuItem::separator());
  m.push_back(entry("about", "About"));
  m.push_back(TrayMenuItem::separator());
  m.push_back(entry("quit", "Quit"));
  return menu;
}

QCoro::Task<void> TrayManagerServiceImpl::updateTrayMenu() {
  try {
    // Starts as an empty slice, so with no items callback the menu shows an empty history. A
    // callback that returns nothing throws here; the error is logged and the old menu stays.
    std::optional<ItemSlice> items = ItemSlice();
    if (history_.items) items = history_.items();
    if (!items) throw foundation::StateError("The history list is not available");
    const std::optional<UserSettings> settings =
        application_.settings ? application_.settings() : std::nullopt;
    auto set = tray_->setContextMenu(buildMenu(*items, settings));
    co_await std::move(set);
  } catch (...) {
    log_.error("Error updating tray menu", std::current_exception());
  }
}

void TrayManagerServiceImpl::rebuild(const char* failure) {
  // updateTrayMenu logs and swallows its own failures.
  foundation::detach(updateTrayMenu(), failure, "TrayManagerService");
}

// Both callbacks capture this; dispose cancels the subscriptions, so they stop before the object
// goes away.
void TrayManagerServiceImpl::startWatchingClipboard() {
  try {
    if (history_.watch) {
      clipboardSubscription_ =
          history_.watch([this] { rebuild("Error updating tray menu from clipboard stream"); },
                         [this](std::exception_ptr e) {
                           log_.error("Error watching clipboard for tray updates", e);
                         });
    }
    if (application_.watchSettings) {
      settingsSubscription_ = application_.watchSettings(
          [this] { rebuild("Error updating tray menu from settings stream"); },
          [this](std::exception_ptr e) {
            log_.error("Error watching settings for tray updates", e);
          });
    }
  } catch (...) {
    log_.error("Error setting up clipboard watcher", std::current_exception());
  }
}

void TrayManagerServiceImpl::dispose() {
  clipboardSubscription_.cancel();
  settingsSubscription_.cancel();
  // Checked because tray_ may be null.
  if (tray_) tray_->removeListener(this);
}

void TrayManagerServiceImpl::onTrayIconMouseDown() {
  foundation::detach(openMenu(), "Opening the tray menu", "TrayManagerService");
}

QCoro::Task<void> TrayManagerServiceImpl::openMenu() {
  // Taken before any await, so after each resume the coroutine can tell whether the service was
  // destroyed while it was suspended.
  const std::weak_ptr<int> alive = alive_;
  std::optional<SourceApp> target;
  // With our own window active, the target is the application that window was shown over;
  // otherwise the frontmost application is asked for, within kFrontmostAppLimit.
  if (application_.ownWindowActive && application_.ownWindowActive()) {
    target = windowController_->lastFrontmostApp();
  } else if (application_.frontmostApp) {
    try {
      auto asking = withTimeout(application_.frontmostApp(), kFrontmostAppLimit, clock_);
      target = co_await std::move(asking);
    } catch (...) {
      // Slow or failing: the menu opens all the same, its entries copying.
    }
  }
  if (alive.expired()) co_return;
  // A target with a blank bundle id is dropped, so the entries copy instead.
  menuTarget_ = canPasteInto(target) ? target : std::nullopt;
  // The entries name the target before the menu shows.
  auto update = updateTrayMenu();
  co_await std::move(update);
  if (alive.expired()) co_return;
  auto popping = tray_->popUpContextMenu();
  co_await std::move(popping);
}

void TrayManagerServiceImpl::onTrayIconRightMouseDown() { onTrayIconMouseDown(); }

// The entry's own onClick runs first. History entries have keys that match no branch in
// handleMenuItemClick, so for them the dispatch does nothing more.
void TrayManagerServiceImpl::onTrayMenuItemClick(const TrayMenuItem& item) {
  if (item.onClick) item.onClick();
  foundation::detach(handleMenuItemClick(item.key), "A tray menu action", "TrayManagerService");
}

QCoro::Task<void> TrayManagerServiceImpl::pasteItem(ItemSlice items, std::size_t index) {
  // menuTarget_ is checked at click time, not when the entry was built. A missing callback makes
  // the click do nothing.
  if (!canPasteInto(menuTarget_)) {
    if (!history_.copyToClipboard) co_return;
    auto copied = history_.copyToClipboard(items[index]);
    co_await std::move(copied);
    co_return;
  }
  if (!history_.pasteToApp) co_return;
  auto pasted = history_.pasteToApp(menuTarget_->bundleId, items[index]);
  co_await std::move(pasted);
}

QCoro::Task<void> TrayManagerServiceImpl::handleMenuItemClick(std::string key) {
  // Each branch sets failure before its work, and the catch logs with it. check_updates leaves it
  // null, so its errors are rethrown to the detached task instead. Unknown keys do nothing.
  const char* failure = nullptr;
  try {
    if (key == "show_hide") {
      failure = "Error toggling window visibility";
      auto toggled = windowController_->toggle();
      co_await std::move(toggled);
    } else if (key == "private_session_15min" || key == "private_session_1hour" ||
               key == "private_session_until_disabled") {
      failure = "Error starting private session";
      // 15 or 60 minutes; "until disabled" passes no value.
      std::optional<int> minutes;
      if (key == "private_session_15min") minutes = 15;
      if (key == "private_session_1hour") minutes = 60;
      auto started = application_.startPrivateSession(minutes);
      co_await std::move(started);
      auto update = updateTrayMenu();
      co_await std::move(update);
    } else if (key == "stop_private_session") {
      failure = "Error stopping private session";
      auto stopped = application_.stopPrivateSession();
      co_await std::move(stopped);
      auto update = updateTrayMenu();
      co_await std::move(update);
    } else if (key == "copy_last_item") {
      failure = "Error copying last clipboard item";
      // Copies the first item of the list, and only when the list is known, not empty, and a copy
      // callback exists.
      auto items = history_.items ? history_.items() : std::nullopt;
      if (items && !items->empty() && history_.copyToClipboard) {
        auto copied = history_.copyToClipboard((*items)[0]);
        co_await std::move(copied);
      }
    } else if (key == "clear_history") {
      failure = "Error clearing clipboard history";
      if (history_.clearHistory) {
        auto cleared = history_.clearHistory();
        co_await std::move(cleared);
      }
      // The menu is rebuilt even when there is no clearHistory callback.
      auto update = updateTrayMenu();
      co_await std::move(update);
    } else if (key == "settings") {
      failure = "Error opening settings";
      auto shown = windowController_->showAsOverlay();
      co_await std::move(shown);
      // Without a mounted navigator, only the window is shown.
      if (application_.navigatorMounted && application_.navigatorMounted()) {
        log_.info("Navigating to settings page...");
        auto opened = application_.openSettings("usage");
        co_await std::move(opened);
      }
    } else if (key == "send_feedback") {
      failure = "Error requesting feedback";
      auto shown = windowController_->showAsOverlay();
      co_await std::move(shown);
      application_.requestFeedback();
      log_.info("Feedback requested from tray menu");
    } else if (key == "check_updates") {
      failure = nullptr;
      auto checked = application_.checkForUpdates();
      co_await std::move(checked);
    } else if (key == "about") {
      failure = "Error showing about dialog";
      auto shown = windowController_->showAsOverlay();
      co_await std::move(shown);
      auto opened = application_.openSettings("about");
      co_await std::move(opened);
      log_.info("About dialog opened from tray menu");
    } else if (key == "quit") {
      failure = "Error quitting application";
      if (application_.closeStateStore) {
        foundation::detach(
            [](std::function<QCoro::Task<void>()> close, foundation::Log log) -> QCoro::Task<void> {
              try {
                auto closing = close();
                co_await std::move(closing);
              } catch (...) {
                log.error("Error closing the state store", std::current_exception(),
                          foundation::stackTraceOf(std::current_exception()));
              }
            }(application_.closeStateStore, log_),
            "Closing the state store", "TrayManagerService");
      }
      auto quitting = windowController_->quit();
      co_await std::move(quitting);
    }
  } catch (...) {
    // A null failure means the branch's errors are rethrown rather than logged.
    if (!failure) throw;
    log_.error(failure, std::current_exception());
  }
}

}  // namespace corvane
