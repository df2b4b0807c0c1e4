#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class TrayMenuItemType { normal, separator, submenu };

// One entry of the tray's menu. The facility numbers the entries (id) when
// the menu is set and reports clicks with the entry.
struct TrayMenuItem {
  int id = 0;
  std::string key;
  TrayMenuItemType type = TrayMenuItemType::normal;
  std::string label;
  std::optional<std::string> toolTip;
  bool disabled = false;
  std::function<void()> onClick;
  std::vector<TrayMenuItem> submenu;

  static TrayMenuItem separator() {
    TrayMenuItem item;
    item.type = TrayMenuItemType::separator;
    item.disabled = true;
    return item;
  }
};

struct TrayMenu {
  std::vector<TrayMenuItem> items;
};

}  // namespace platform
