#pragma once

#include <algorithm>
#include <vector>

#include "platform/tray/tray_facility.h"

namespace platform {

// Keeps the icon and menu it is given; click() reports an entry as the
// desktop would. Entries are numbered from 1 in menu order, submenus included.
class FakeTrayFacility : public TrayFacility {
 public:
  std::string icon;
  std::string toolTip;
  TrayMenu menu;
  int menusSet = 0;
  int popUps = 0;
  std::vector<TrayListener*> listeners;

  QCoro::Task<void> setIcon(std::string asset) override {
    icon = std::move(asset);
    co_return;
  }
  QCoro::Task<void> setContextMenu(TrayMenu m) override {
    int next = 1;
    number(m.items, next);
    menu = std::move(m);
    ++menusSet;
    co_return;
  }
  QCoro::Task<void> setToolTip(std::string text) override {
    toolTip = std::move(text);
    co_return;
  }
  QCoro::Task<void> popUpContextMenu() override {
    ++popUps;
    co_return;
  }
  void addListener(TrayListener* l) override { listeners.push_back(l); }
  void removeListener(TrayListener* l) override { std::erase(listeners, l); }

  // The entry with the key, searched through submenus; nullptr when none.
  const TrayMenuItem* find(const std::string& key) const { return find(menu.items, key); }
  void click(const std::string& key) {
    if (const TrayMenuItem* item = find(key)) {
      const TrayMenuItem copy = *item;
      for (TrayListener* l : std::vector<TrayListener*>(listeners)) l->onTrayMenuItemClick(copy);
    }
  }

 private:
  static void number(std::vector<TrayMenuItem>& items, int& next) {
    for (TrayMenuItem& item : items) {
      item.id = next++;
      number(item.submenu, next);
    }
  }
  static const TrayMenuItem* find(const std::vector<TrayMenuItem>& items, const std::string& key) {
    for (const TrayMenuItem& item : items) {
      if (item.key == key && item.type != TrayMenuItemType::separator) return &item;
      if (const TrayMenuItem* inner = find(item.submenu, key)) return inner;
    }
    return nullptr;
  }
};

}  // namespace platform
