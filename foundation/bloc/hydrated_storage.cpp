/*
 * Holds the process-wide storage in a mutex-guarded slot, and implements the memory-only storage
 * on one JSON object whose tasks contain no suspension point.
 */
#include "foundation/bloc/hydrated_storage.h"

#include <mutex>

namespace foundation {

namespace {
std::mutex storageMutex;
std::shared_ptr<HydratedStorage>& storageSlot() {
  static auto* slot = new std::shared_ptr<HydratedStorage>();
  return *slot;
}
}  // namespace

std::shared_ptr<HydratedStorage> hydratedStorage() {
  std::lock_guard lock(storageMutex);
  return storageSlot();
}

void setHydratedStorage(std::shared_ptr<HydratedStorage> storage) {
  std::lock_guard lock(storageMutex);
  storageSlot() = std::move(storage);
}

QCoro::Task<void> HydratedStorage::compact() { co_return; }

std::optional<Json> InMemoryHydratedStorage::read(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return *it;
}

QCoro::Task<void> InMemoryHydratedStorage::write(const std::string& key, Json value) {
  values_[key] = std::move(value);
  // Counts writes only, not removals or clears, so tests can see how many snapshots were saved.
  ++writes_;
  co_return;
}

QCoro::Task<void> InMemoryHydratedStorage::remove(const std::string& key) {
  values_.erase(key);
  co_return;
}

QCoro::Task<void> InMemoryHydratedStorage::clear() {
  // Reset to an empty object, not null, so values_ stays an object for later reads and writes.
  values_ = Json::object();
  co_return;
}

QCoro::Task<void> InMemoryHydratedStorage::close() { co_return; }

}  // namespace foundation
