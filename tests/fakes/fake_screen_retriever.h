#pragma once

#include <stdexcept>

#include "platform/screen/screen_retriever.h"

namespace platform {

// Answers the displays and pointer a test sets; a set failure text makes the
// display list fail.
class FakeScreenRetriever : public ScreenRetriever {
 public:
  std::vector<Display> displays;
  QPointF cursor;
  std::optional<Display> primary;  // the first display when unset
  std::optional<std::string> displaysError;

  QCoro::Task<std::vector<Display>> getAllDisplays() override {
    if (displaysError) throw std::runtime_error(*displaysError);
    // A copy: g++ 12 moves from a member named in co_return.
    std::vector<Display> copy = displays;
    co_return copy;
  }
  QCoro::Task<QPointF> getCursorScreenPoint() override { co_return cursor; }
  QCoro::Task<Display> getPrimaryDisplay() override {
    if (displays.empty() && !primary) throw std::runtime_error("No primary display");
    Display copy = primary ? *primary : displays.front();
    co_return copy;
  }
};

}  // namespace platform
