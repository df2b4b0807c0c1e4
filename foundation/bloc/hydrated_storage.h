#pragma once

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/export.h"
#include "foundation/json/json.h"

namespace foundation {

// Where persisting state holders keep their snapshots: reads come from
// memory, writes complete asynchronously. UI thread only.
class TARVOLT_ENGINE_EXPORT HydratedStorage {
 public:
  virtual ~HydratedStorage() = default;
  virtual std::optional<Json> read(const std::string& key) const = 0;
  virtual QCoro::Task<void> write(const std::string& key, Json value) = 0;
  virtual QCoro::Task<void> remove(const std::string& key) = 0;
  virtual QCoro::Task<void> clear() = 0;
  virtual QCoro::Task<void> close() = 0;
  // After the writes made so far, rewrites the storage's file with the current values only, so
  // that no value replaced before (one holding deleted content) stays readable in it. Nothing
  // for a storage without a file.
  virtual QCoro::Task<void> compact();
};

// The process-wide store; absent until start-up opens it.
TARVOLT_ENGINE_EXPORT std::shared_ptr<HydratedStorage> hydratedStorage();
TARVOLT_ENGINE_EXPORT void setHydratedStorage(std::shared_ptr<HydratedStorage> storage);

// A storage kept in memory only (tests, and a store that could not be opened).
class TARVOLT_ENGINE_EXPORT InMemoryHydratedStorage : public HydratedStorage {
 public:
  std::optional<Json> read(const std::string& key) const override;
  QCoro::Task<void> write(const std::string& key, Json value) override;
  QCoro::Task<void> remove(const std::string& key) override;
  QCoro::Task<void> clear() override;
  QCoro::Task<void> close() override;
  int writes() const { return writes_; }

 private:
  Json values_ = Json::object();
  int writes_ = 0;
};

}  // namespace foundation
