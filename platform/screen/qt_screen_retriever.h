#pragma once

#include "platform/screen/screen_retriever.h"

namespace platform {

// The screens Qt knows (their available geometry) and QCursor's position.
class QtScreenRetriever : public ScreenRetriever {
 public:
  QCoro::Task<std::vector<Display>> getAllDisplays() override;
  QCoro::Task<QPointF> getCursorScreenPoint() override;
  QCoro::Task<Display> getPrimaryDisplay() override;
};

}  // namespace platform
