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
const foundation::Log kLog("tray", "QtTrayFacility");

void number(std::vector<TrayMenuItem>& items, int& next) {
  for (TrayMenuItem& item : items) {
    item.id = next++;
    number(item.submenu, next);
  }
}

// The kinds of the entries in their places, submenus included: menus of one
// shape differ only in their labels, tool tips and states.
void addShape(const std::vector<TrayMenuItem>& items, std::string& out) {
  for (const TrayMenuItem& item : items) {
    out += char('a' + int(item.type));
    if (item.type != TrayMenuItemType::submenu) continue;
    out += '(';
    addShape(item.submenu, out);
    out += ')';
  }
}

std::string shapeOf(const std::vector<TrayMenuItem>& items) {
  std::string out;
  addShape(items, out);
  return out;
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
  // On a later turn of the event loop, without a timer object per new menu (one per capture).
  if (!scheduled)
    QMetaObject::invokeMethod(
        this, [this]() { rebuild(); }, Qt::QueuedConnection);
  co_return;
}

void QtTrayFacility::rebuild() {
  if (!pending_) return;
  // The menu the user has open stays; the newest build replaces it once it closes.
  if (menu_ && menu_->isVisible()) return;
  const TrayMenu menu = std::move(*pending_);
  pending_.reset();
  std::string shape = shapeOf(menu.items);
  // Each copy hands over a menu of the same shape: its entries are updated in
  // place rather than a new menu of widgets made and styled.
  if (menu_ && shape == shape_) {
    std::size_t next = 0;
    update(menu.items, next);
    return;
  }
  auto* built = new QMenu;
  built->setToolTipsVisible(true);
  // The old menu's actions keep their own entries until it is deleted.
  entries_.clear();
  fill(built, menu.items);
  shape_ = std::move(shape);
  // On a later turn: the click that closes the menu is still being handled.
  connect(built, &QMenu::aboutToHide, this,
          [this]() { QTimer::singleShot(0, this, [this]() { rebuild(); }); });
  if (menu_) {
    menu_->hide();
    menu_->deleteLater();
  }
  menu_ = built;
}

void QtTrayFacility::show(QAction* action, const TrayMenuItem& item) {
  action->setText(menuText(item.label));
  action->setObjectName(QString::fromStdString(item.key));
  action->setEnabled(!item.disabled);
  action->setToolTip(item.toolTip ? QString::fromStdString(*item.toolTip) : QString());
}

void QtTrayFacility::fill(QMenu* menu, const std::vector<TrayMenuItem>& items) {
  for (const TrayMenuItem& item : items) {
    if (item.type == TrayMenuItemType::separator) {
      menu->addSeparator();
      continue;
    }
    auto slot = std::make_shared<TrayMenuItem>(item);
    slot->submenu.clear();
    QAction* action = nullptr;
    if (item.type == TrayMenuItemType::submenu) {
      QMenu* sub = menu->addMenu(QString());
      sub->setToolTipsVisible(true);
      action = sub->menuAction();
      entries_.push_back({action, slot});
      fill(sub, item.submenu);
    } else {
      action = menu->addAction(QString());
      entries_.push_back({action, slot});
      // The entry is copied before it is told: the menu it came from may be
      // replaced or updated while the click is handled.
      connect(action, &QAction::triggered, this, [this, slot]() {
        const TrayMenuItem clicked = *slot;
        listeners_.tell([&clicked](TrayListener* l) { l->onTrayMenuItemClick(clicked); });
      });
    }
    show(action, item);
  }
}

void QtTrayFacility::update(const std::vector<TrayMenuItem>& items, std::size_t& next) {
  for (const TrayMenuItem& item : items) {
    if (item.type == TrayMenuItemType::separator) continue;
    Entry& entry = entries_.at(next++);
    *entry.item = item;
    entry.item->submenu.clear();
    if (entry.action) show(entry.action, item);
    if (item.type == TrayMenuItemType::submenu) update(item.submenu, next);
  }
}

QCoro::Task<void> QtTrayFacility::popUpContextMenu() {
  // A menu handed over just before is the one the user sees.
  rebuild();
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
