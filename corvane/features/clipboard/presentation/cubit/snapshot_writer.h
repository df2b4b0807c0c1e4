#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/json/json.h"

namespace corvane {

// Encodes a state holder's snapshot on a pool thread and hands it to the
// state store, so a large state costs the UI thread nothing but a copy of its
// shared parts. While one snapshot is encoding only the newest waits.
// Scheduled from the UI thread only.
class SnapshotWriter : public std::enable_shared_from_this<SnapshotWriter> {
 public:
  // Runs on a pool thread: must read nothing but what it captured.
  using Encode = std::function<std::optional<foundation::Json>()>;

  explicit SnapshotWriter(std::string key) : key_(std::move(key)) {}

  void schedule(Encode encode);
  // An encoding is running or waiting.
  bool busy() const { return running_; }

 private:
  QCoro::Task<void> run();

  std::string key_;
  std::optional<Encode> next_;
  bool running_ = false;
};

}  // namespace corvane
