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
    co_return displays;
  }
  QCoro::Task<QPointF> getCursorScreenPoint() override { co_return cursor; }
  QCoro::Task<Display> getPrimaryDisplay() override {
    if (primary) co_return *primary;
    if (displays.empty()) throw std::runtime_error("No primary display");
    co_return displays.front();
  }
};

}  // namespace platform
