#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "corvane/core/platform/source_app/source_app.h"

namespace corvane {

// The application in front; nothing when none is known. Never fails.
class SourceAppProvider {
 public:
  virtual ~SourceAppProvider() = default;
  virtual QCoro::Task<std::optional<SourceApp>> getFrontmostApp() = 0;
};

}  // namespace corvane
