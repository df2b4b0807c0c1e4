#include "platform/tray/qt_tray_facility.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "foundation/log/log.h"

namespace platform {

namespace {
const foundation::Log kLog("QtTrayFacility");

void number(std::vector<TrayMenuItem>& items, int& next) {
  for (TrayMenuItem& item : items) {
    item.id = next++;
    number(item.submenu, next);
  }
}
}  // namespace

QtTrayFacility::QtTrayFacility() : icon_(std::make_unique<QSystemTrayIcon>()) {
  connect(icon_.get(), &QSystemTrayIcon::activated, this, &QtTrayFacility::activated);
}

QtTrayFacility::~QtTrayFacility() {
  if (menu_) delete menu_.data();
}

QString QtTrayFacility::menuText(const std::string& label) {
  return QString::fromStdString(label).replace('&', QStringLiteral("&&"));
}

QString QtTrayFacility::assetPath(const std::string& asset) {
  const QString name = QString::fromStdString(asset);
  if (QFile::exists(":/" + name)) return ":/" + name;
  if (QDir::isAbsolutePath(name)) return name;
  return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void QtTrayFacility::checkTray() {
  if (saidNoTray_ || QSystemTrayIcon::isSystemTrayAvailable()) return;
  saidNoTray_ = true;
  kLog.warning("The desktop has no system tray: the tray icon is not shown until one starts");
}

QCoro::Task<void> QtTrayFacility::setIcon(std::string asset) {
  const QString path = assetPath(asset);
  if (!QFile::exists(path)) kLog.warning("No tray icon image at " + path.toStdString());
  icon_->setIcon(QIcon(path));
  checkTray();
  // Shown even without a tray: Qt embeds the icon once a tray appears.
  icon_->show();
  co_return;
}

QCoro::Task<void> QtTrayFacility::setContextMenu(TrayMenu menu) {
  int next = 1;
  number(menu.items, next);
  const bool scheduled = pending_.has_value();
  pending_ = std::move(menu);
  if (!scheduled) QTimer::singleShot(0, this, [this]() { rebuild(); });
  co_return;
}

void QtTrayFacility::rebuild() {
  if (!pending_) return;
  // The menu the user has open stays; the newest build replaces it once it closes.
  if (menu_ && menu_->isVisible()) return;
  const TrayMenu menu = std::move(*pending_);
  pending_.reset();
  auto* built = new QMenu;
  built->setToolTipsVisible(true);
  fill(built, menu.items);
  // On a later turn: the click that closes the menu is still being handled.
  connect(built, &QMenu::aboutToHide, this,
          [this]() { QTimer::singleShot(0, this, [this]() { rebuild(); }); });
  if (menu_) {
    menu_->hide();
    menu_->deleteLater();
  }
  menu_ = built;
}

void QtTrayFacility::fill(QMenu* menu, const std::vector<TrayMenuItem>& items) {
  for (const TrayMenuItem& item : items) {
    if (item.type == TrayMenuItemType::separator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = nullptr;
    if (item.type == TrayMenuItemType::submenu) {
      QMenu* sub = menu->addMenu(menuText(item.label));
      sub->setToolTipsVisible(true);
      fill(sub, item.submenu);
      action = sub->menuAction();
    } else {
      action = menu->addAction(menuText(item.label));
      // The entry is copied into the connection: the menu it came from may be
      // replaced before the click is handled.
      connect(action, &QAction::triggered, this, [this, item]() {
        listeners_.tell([&item](TrayListener* l) { l->onTrayMenuItemClick(item); });
      });
    }
    action->setObjectName(QString::fromStdString(item.key));
    action->setEnabled(!item.disabled);
    if (item.toolTip) action->setToolTip(QString::fromStdString(*item.toolTip));
  }
}

QCoro::Task<void> QtTrayFacility::popUpContextMenu() {
  if (menu_) menu_->popup(QCursor::pos());
  co_return;
}

void QtTrayFacility::addListener(TrayListener* listener) { listeners_.add(listener); }

void QtTrayFacility::removeListener(TrayListener* listener) { listeners_.remove(listener); }

void QtTrayFacility::activated(QSystemTrayIcon::ActivationReason reason) {
  // Qt reports clicks, not separate presses and releases.
  if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
    listeners_.tell([](TrayListener* l) { l->onTrayIconMouseDown(); });
  else if (reason == QSystemTrayIcon::Context)
    listeners_.tell([](TrayListener* l) { l->onTrayIconRightMouseDown(); });
}

}  // namespace platform
