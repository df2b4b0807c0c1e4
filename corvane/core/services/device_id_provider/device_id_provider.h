#pragma once

#include <string>

#include <qcoro/qcorotask.h>

namespace corvane {

// The installation's stable id; always answers (falls back to an unsaved id).
class DeviceIdProvider {
 public:
  virtual ~DeviceIdProvider() = default;
  virtual QCoro::Task<std::string> getInstallationId() = 0;
};

}  // namespace corvane
