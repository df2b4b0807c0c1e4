#pragma once

#include <functional>
#include <memory>
#include <string>

#include "corvane/core/services/device_id_provider/device_id_provider.h"
#include "corvane/core/services/secure_storage/secure_storage_service.h"

namespace corvane {

// The installation id, kept in the secure storage under
// "tarvolt.installation_id" (so filed as "tarvolt.tarvolt.installation_id").
// Made once as a random UUID; when the storage fails, the failure is reported
// and an unsaved id is returned, so callers always get one.
class SecureInstallationIdProvider : public DeviceIdProvider {
 public:
  static constexpr const char* kStorageKey = "tarvolt.installation_id";

  SecureInstallationIdProvider(std::shared_ptr<SecureStorageService> storage,
                               std::function<std::string()> makeUuid);

  QCoro::Task<std::string> getInstallationId() override;

 private:
  QCoro::Task<std::string> readOrCreate();

  std::shared_ptr<SecureStorageService> storage_;
  std::function<std::string()> makeUuid_;
};

}  // namespace corvane
