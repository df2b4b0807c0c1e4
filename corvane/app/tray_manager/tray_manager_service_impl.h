#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QString>

#include "corvane/app/tray_manager/tray_history.h"
#include "corvane/app/tray_manager/tray_manager_service.h"
#include "corvane/core/domain/user_settings.h"
#include "corvane/core/services/window_controller/window_controller.h"
#include "foundation/async/clock.h"
#include "foundation/log/log.h"
#include "platform/tray/tray_facility.h"

namespace corvane {

// The settings and the other parts of the application the tray acts on.
struct TrayApplication {
  std::function<std::optional<UserSettings>()> settings;
  std::function<foundation::Subscription(std::function<void()> onChange,
                                         std::function<void(std::exception_ptr)> onError)>
      watchSettings;
  std::function<QCoro::Task<void>(std::optional<int> minutes)> startPrivateSession;
  std::function<QCoro::Task<void>()> stopPrivateSession;
  // Whether the router's navigator is shown (labels, navigation).
  std::function<bool()> navigatorMounted;
  // Opens the settings page at a section ("usage", "about").
  std::function<QCoro::Task<void>(std::string section)> openSettings;
  std::function<void()> requestFeedback;
  std::function<QCoro::Task<void>()> checkForUpdates;
  // Starts closing the state store; not awaited by quit.
  std::function<QCoro::Task<void>()> closeStateStore;
  // The application in front now, and whether one of our own windows is: the menu's entries
  // paste into what was in front when it opened.
  std::function<QCoro::Task<std::optional<SourceApp>>()> frontmostApp;
  std::function<bool()> ownWindowActive;
};

// TrayManagerService over the desktop's tray (platform::TrayFacility), logging under
// "TrayManagerService". UI thread only.
class TrayManagerServiceImpl : public TrayManagerService, public platform::TrayListener {
 public:
  static constexpr const char* kIcon = "assets/icons/icon_white.png";
  static constexpr std::size_t kHistoryEntries = 8;
  // How long opening the menu waits for the application in front.
  static constexpr foundation::Duration kFrontmostAppLimit = std::chrono::milliseconds(500);
  static constexpr const char* kCopyToolTip = "Copy to clipboard (no window to paste into)";

  TrayManagerServiceImpl(std::shared_ptr<WindowController> windowController,
                         std::shared_ptr<platform::TrayFacility> tray, TrayHistory history,
                         TrayApplication application,
                         std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  ~TrayManagerServiceImpl() override;

  QCoro::Task<void> initialize() override;
  QCoro::Task<void> updateTrayMenu() override;
  void startWatchingClipboard() override;
  void dispose() override;

  void onTrayIconMouseDown() override;
  void onTrayIconRightMouseDown() override;
  void onTrayMenuItemClick(const platform::TrayMenuItem& item) override;

  // The entry text of an item: at most 50 UTF-16 units, longer ones cut to 47 and "...".
  static QString itemPreview(const ClipboardItem& item);
  // The whole menu from the given states.
  platform::TrayMenu buildMenu(const ItemSlice& items, const std::optional<UserSettings>& settings);
  // Where the history entries paste: the application that was in front when the menu last
  // opened (with our own window in front, the one it was shown over); nothing copies instead.
  const std::optional<SourceApp>& menuTarget() const { return menuTarget_; }

 private:
  QCoro::Task<void> openMenu();
  QCoro::Task<void> handleMenuItemClick(std::string key);
  QCoro::Task<void> pasteItem(ItemSlice items, std::size_t index);
  void rebuild(const char* failure);

  std::shared_ptr<WindowController> windowController_;
  std::shared_ptr<platform::TrayFacility> tray_;
  TrayHistory history_;
  TrayApplication application_;
  std::shared_ptr<foundation::Clock> clock_;
  std::optional<SourceApp> menuTarget_;
  foundation::Log log_{"tray", "TrayManagerService"};
  bool initialized_ = false;
  bool listening_ = false;
  foundation::Subscription clipboardSubscription_;
  foundation::Subscription settingsSubscription_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace corvane
