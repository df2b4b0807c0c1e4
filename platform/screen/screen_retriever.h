#pragma once

#include <QPointF>
#include <QSizeF>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

namespace platform {

// One display, in the desktop's logical coordinates. The visible frame leaves
// out panels and docks; a display may report none.
struct Display {
  std::string id;
  std::optional<QPointF> visiblePosition;
  std::optional<QSizeF> visibleSize;
  double scaleFactor = 1.0;
};

// Where the displays are and where the pointer is. UI thread only.
class ScreenRetriever {
 public:
  virtual ~ScreenRetriever() = default;
  // In the order the desktop reports them.
  virtual QCoro::Task<std::vector<Display>> getAllDisplays() = 0;
  virtual QCoro::Task<QPointF> getCursorScreenPoint() = 0;
  virtual QCoro::Task<Display> getPrimaryDisplay() = 0;
};

}  // namespace platform
