#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>
#include <vector>

#include "platform/listener_list.h"
#include "platform/tray/tray_facility.h"

#include <QMenu>

namespace platform {

// The tray on the desktop: a QSystemTrayIcon and its QMenu. A new menu is
// built on a later turn of the event loop and the old one deleted later, so
// the action that is firing is never deleted under itself; while the menu is
// open it stays, and the newest menu handed over replaces it once it closes.
// A desktop without a tray is said once in the log; everything else keeps
// working. UI thread only.
class QtTrayFacility : public QObject, public TrayFacility {
  Q_OBJECT
 public:
  QtTrayFacility();
  ~QtTrayFacility() override;

  QCoro::Task<void> setIcon(std::string asset) override;
  QCoro::Task<void> setContextMenu(TrayMenu menu) override;
  QCoro::Task<void> popUpContextMenu() override;
  void addListener(TrayListener* listener) override;
  void removeListener(TrayListener* listener) override;

  // "&" marks a shortcut letter in Qt menus: labels show it doubled.
  static QString menuText(const std::string& label);
  // An asset from the application's resources, else from the file system.
  static QString assetPath(const std::string& asset);

  QSystemTrayIcon* trayIcon() const { return icon_.get(); }
  QMenu* menu() const { return menu_; }

 private:
  void rebuild();
  void fill(QMenu* menu, const std::vector<TrayMenuItem>& items);
  void activated(QSystemTrayIcon::ActivationReason reason);
  void checkTray();

  std::unique_ptr<QSystemTrayIcon> icon_;
  QPointer<QMenu> menu_;
  std::optional<TrayMenu> pending_;
  ListenerList<TrayListener> listeners_;
  bool saidNoTray_ = false;
};

}  // namespace platform
