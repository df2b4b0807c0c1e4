#pragma once

#include <string>

#include <qcoro/qcorotask.h>

#include "platform/tray/tray_menu.h"

namespace platform {

// Told about the tray icon and its menu (on the UI thread).
class TrayListener {
 public:
  virtual ~TrayListener() = default;
  virtual void onTrayIconMouseDown() {}
  virtual void onTrayIconMouseUp() {}
  virtual void onTrayIconRightMouseDown() {}
  virtual void onTrayIconRightMouseUp() {}
  virtual void onTrayMenuItemClick(const TrayMenuItem& item) { (void)item; }
};

// The icon in the desktop's tray and its menu. The menu handed over replaces
// the shown one; a click on an entry of the old menu may still arrive while
// it closes. UI thread only.
class TrayFacility {
 public:
  virtual ~TrayFacility() = default;
  // An image asset path ("assets/icons/icon_white.png").
  virtual QCoro::Task<void> setIcon(std::string asset) = 0;
  virtual QCoro::Task<void> setContextMenu(TrayMenu menu) = 0;
  // The text shown when the pointer rests on the icon.
  virtual QCoro::Task<void> setToolTip(std::string text) = 0;
  virtual QCoro::Task<void> popUpContextMenu() = 0;
  // The listener must stay alive while added.
  virtual void addListener(TrayListener* listener) = 0;
  virtual void removeListener(TrayListener* listener) = 0;
};

}  // namespace platform
