#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/async/clock.h"
#include "foundation/json/json.h"

namespace corvane {

// Encodes a state holder's snapshot on a pool thread and hands it to the
// state store, so a large state costs the UI thread nothing but a copy of its
// shared parts. A burst of changes is written once: the newest snapshot goes
// when the state has been quiet for `quiet`, and no later than `most` after
// the first change not yet written. Scheduled from the UI thread only.
class SnapshotWriter : public std::enable_shared_from_this<SnapshotWriter> {
 public:
  // Runs on a pool thread: must read nothing but what it captured.
  using Encode = std::function<std::optional<foundation::Json>()>;

  SnapshotWriter(std::string key, std::shared_ptr<foundation::Clock> clock,
                 foundation::Duration quiet, foundation::Duration most);
  ~SnapshotWriter();

  void schedule(Encode encode);
  // The next snapshot written also drops the replaced ones from the store's file: they hold
  // what was deleted since.
  void purgeWithNextWrite() { purge_ = true; }
  // Encodes the newest snapshot not yet handed to the store on the calling
  // thread and writes it now (the store closes, the process quits).
  void flush();
  // A snapshot is waiting, encoding or being handed over.
  bool busy() const { return next_.has_value() || running_; }

 private:
  void due();
  QCoro::Task<void> run();
  void write(std::optional<foundation::Json> json);
  void logEncodeError(std::exception_ptr e) const;

  std::string key_;
  std::shared_ptr<foundation::Clock> clock_;
  foundation::Duration quiet_;
  foundation::Duration most_;
  std::optional<Encode> next_;
  // The newest scheduled snapshot until it is written, for a flush; counted
  // so that a background encoding a flush has overtaken writes nothing.
  std::optional<Encode> newest_;
  std::uint64_t scheduled_ = 0;
  std::uint64_t written_ = 0;
  std::shared_ptr<void> held_;
  std::optional<foundation::DateTime> waitingSince_;  // the first change not yet written
  foundation::TimerHandle timer_;
  bool dueNow_ = false;
  bool running_ = false;
  bool purge_ = false;
};

}  // namespace corvane
