/*
 * A templated cache stored on disk. get, put and remove each build a DiskCacheFolder from the
 * current application-support path and hand the blocking work to offUiThread; the lambdas capture
 * the folder, key and times by value. get reads and checks expiry off the UI thread, decodes bytes
 * to Encoded to Value, and turns every error into nothing. put encodes in the opposite order and
 * writes the data file before the expiry file, and its errors reach the caller.
 */
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "corvane/core/services/cache_service/cache_serializer.h"
#include "corvane/core/services/cache_service/cache_service.h"
#include "corvane/core/services/cache_service/disk_cache_folder.h"
#include "foundation/async/clock.h"
#include "foundation/async/off_thread.h"
#include "foundation/bytes/bytes.h"
#include "platform/paths/paths.h"

namespace corvane {

// A cache in a folder of the application-support folder: one data file and
// one expiry file per entry. Values pass through two serializers, Value to
// Encoded to bytes. Nothing sweeps the folder: an entry goes when a read
// finds it expired, or on remove. Called on the UI thread; file work runs on
// pool threads (offUiThread) and resumes on the UI thread.
template <typename Value, typename Encoded>
class DiskCacheService : public CacheService<Value> {
 public:
  DiskCacheService(std::shared_ptr<CacheSerializer<Value, Encoded>> valueSerializer,
                   std::shared_ptr<CacheSerializer<Encoded, foundation::Bytes>> byteSerializer,
                   std::string folderName, std::shared_ptr<platform::Paths> paths,
                   std::shared_ptr<foundation::Clock> clock)
      : valueSerializer_(std::move(valueSerializer)),
        byteSerializer_(std::move(byteSerializer)),
        folderName_(std::move(folderName)),
        paths_(std::move(paths)),
        clock_(std::move(clock)) {}

  const std::string& folderName() const { return folderName_; }

  QCoro::Task<std::optional<Value>> get(std::string key) override {
    try {
      // The catch below also covers path lookup, file errors, a bad expiry and decoding failures,
      // so all of them give nothing. A read that finds the entry expired also deletes its files.
      const DiskCacheFolder folder = this->folder();
      // The clock is read on the UI thread before the work moves off it.
      const std::int64_t now = nowMs();
      auto read = foundation::offUiThread([folder, key, now]() {
        folder.ensure();
        return folder.readLive(key, now);
      });
      std::optional<foundation::Bytes> bytes = co_await std::move(read);
      if (!bytes) co_return std::nullopt;
      auto decodeBytes = byteSerializer_->deserialize(std::move(*bytes));
      Encoded encoded = co_await std::move(decodeBytes);
      auto decodeValue = valueSerializer_->deserialize(std::move(encoded));
      Value value = co_await std::move(decodeValue);
      co_return value;
    } catch (...) {
      co_return std::nullopt;
    }
  }

  QCoro::Task<void> put(Value value, std::string key, foundation::Duration timeToLive) override {
    // The folder is ensured before encoding, so a missing folder fails before any serializer runs.
    const DiskCacheFolder folder = this->folder();
    auto ensure = foundation::offUiThread([folder]() {
      folder.ensure();
      return true;
    });
    co_await std::move(ensure);
    auto encodeValue = valueSerializer_->serialize(std::move(value));
    Encoded encoded = co_await std::move(encodeValue);
    auto encodeBytes = byteSerializer_->serialize(std::move(encoded));
    foundation::Bytes bytes = co_await std::move(encodeBytes);
    // The data is written before the expiry. If the expiry write never happens, a new key has no
    // meta file and readLive treats it as never expiring.
    auto writeData = foundation::offUiThread([folder, key, bytes = std::move(bytes)]() {
      folder.writeData(key, bytes);
      return true;
    });
    co_await std::move(writeData);
    // The expiry is counted from after the data write; duration_cast drops any fraction of a
    // millisecond. Example: now 1,000,000 ms and a time to live of 5 minutes give 1,300,000.
    const std::int64_t expiresAt =
        nowMs() + std::chrono::duration_cast<std::chrono::milliseconds>(timeToLive).count();
    auto writeExpiry = foundation::offUiThread([folder, key, expiresAt]() {
      folder.writeExpiry(key, expiresAt);
      return true;
    });
    co_await std::move(writeExpiry);
  }

  QCoro::Task<void> remove(std::string key) override {
    const DiskCacheFolder folder = this->folder();
    // Files that are already missing are not an error.
    auto work = foundation::offUiThread([folder, key]() {
      folder.ensure();
      folder.remove(key);
      return true;
    });
    co_await std::move(work);
  }

 private:
  DiskCacheFolder folder() const {
    // The support folder path is asked for again on every call, not stored.
    return DiskCacheFolder(paths_->applicationSupportFolder() + "/" + folderName_);
  }
  // The time in UTC milliseconds, the same unit as the expiry file.
  std::int64_t nowMs() const { return clock_->now().toUtc().millisecondsSinceEpoch(); }

  std::shared_ptr<CacheSerializer<Value, Encoded>> valueSerializer_;
  std::shared_ptr<CacheSerializer<Encoded, foundation::Bytes>> byteSerializer_;
  std::string folderName_;
  std::shared_ptr<platform::Paths> paths_;
  std::shared_ptr<foundation::Clock> clock_;
};

}  // namespace corvane
