#pragma once

#include <QSize>
#include <string>

namespace platform {

enum class TitleBarStyle { normal, hidden };

// What the window manager applies before the window is first shown.
struct WindowOptions {
  QSize size;
  bool center = false;
  QSize minimumSize;
  bool skipTaskbar = false;
  std::string title;
  TitleBarStyle titleBarStyle = TitleBarStyle::normal;
};

}  // namespace platform
