#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/listener_list.h"
#include "platform/tray/tray_facility.h"

#include <QMenu>

namespace platform {

// The tray on the desktop: a QSystemTrayIcon and its QMenu. A menu handed
// over is applied on a later turn of the event loop: one of the same shape
// updates the entries in place, any other is built anew and the old one
// deleted later, so the action that is firing is never deleted under itself;
// while the menu is open it stays, and the newest menu handed over is applied
// once it closes, or at once when it pops up.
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
  // An action of the built menu and the entry a click on it reports.
  struct Entry {
    QPointer<QAction> action;
    std::shared_ptr<TrayMenuItem> item;
  };

  void rebuild();
  void fill(QMenu* menu, const std::vector<TrayMenuItem>& items);
  // Entries of a menu of the built shape, in the order fill made them.
  void update(const std::vector<TrayMenuItem>& items, std::size_t& next);
  static void show(QAction* action, const TrayMenuItem& item);
  void activated(QSystemTrayIcon::ActivationReason reason);
  void checkTray();

  std::unique_ptr<QSystemTrayIcon> icon_;
  QPointer<QMenu> menu_;
  std::optional<TrayMenu> pending_;
  std::string shape_;           // of the built menu
  std::vector<Entry> entries_;  // of the built menu, separators left out
  ListenerList<TrayListener> listeners_;
  bool saidNoTray_ = false;
};

}  // namespace platform
