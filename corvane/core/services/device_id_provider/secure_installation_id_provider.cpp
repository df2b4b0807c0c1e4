/*
 * Supplies the installation id from secure storage. readOrCreate returns the stored id or writes a
 * new one made by makeUuid_. getInstallationId wraps that call, so any failure is reported and
 * replaced by a fresh id that is not saved.
 */
#include "corvane/core/services/device_id_provider/secure_installation_id_provider.h"

#include "corvane/core/observability/observability.h"
#include "foundation/errors/exception.h"

namespace corvane {

SecureInstallationIdProvider::SecureInstallationIdProvider(
    std::shared_ptr<SecureStorageService> storage, std::function<std::string()> makeUuid)
    : storage_(std::move(storage)), makeUuid_(std::move(makeUuid)) {}

QCoro::Task<std::string> SecureInstallationIdProvider::getInstallationId() {
  std::exception_ptr failure;
  try {
    auto task = readOrCreate();
    std::string id = co_await std::move(task);
    co_return id;
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached only after a failure; since nothing is saved, each failing call returns a different
  // id.
  Observability::report(failure, foundation::stackTraceOf(failure));
  co_return makeUuid_();
}

QCoro::Task<std::string> SecureInstallationIdProvider::readOrCreate() {
  auto note = Observability::breadcrumb("Fetching installation ID from secure storage");
  co_await std::move(note);
  auto read = storage_->read(kStorageKey);
  std::optional<std::string> stored = co_await std::move(read);
  // An empty stored value counts as absent and is overwritten with a new id.
  if (stored && !stored->empty()) co_return *stored;
  std::string id = makeUuid_();
  auto write = storage_->write(kStorageKey, id);
  co_await std::move(write);
  co_return id;
}

}  // namespace corvane
