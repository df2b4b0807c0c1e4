#pragma once

#include <qcoro/qcorotask.h>

#include "foundation/json/json.h"

class QWidget;

namespace corvane {

// Opens the feedback form and keeps the metadata it is opened with. No operation fails
// towards its caller.
class FeedbackService {
 public:
  virtual ~FeedbackService() = default;
  // `context` is a view below the root view that carries the feedback client.
  virtual QCoro::Task<void> show(QWidget* context) = 0;
  virtual QCoro::Task<void> setMetadata(foundation::Json metadata) = 0;
  virtual QCoro::Task<void> clearMetadata() = 0;
};

}  // namespace corvane
