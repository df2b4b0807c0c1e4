/*
 * Implements debounced snapshot writes. schedule keeps the newest encoder and arms one timer for
 * the quiet time, shortened so the wait never passes the longest delay since the first unwritten
 * change. due starts run, which encodes off the UI thread and hands the result to the store
 * without awaiting it. The first schedule registers a flush through holdWrites, and that flush
 * encodes the newest snapshot on the calling thread. Numbering each schedule lets run drop an
 * encoding that a flush has already overtaken.
 */
#include "corvane/features/clipboard/presentation/cubit/snapshot_writer.h"

#include <algorithm>

#include "foundation/async/detach.h"
#include "foundation/async/off_thread.h"
#include "foundation/bloc/held_writes.h"
#include "foundation/bloc/hydrated_storage.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

SnapshotWriter::SnapshotWriter(std::string key, std::shared_ptr<foundation::Clock> clock,
                               foundation::Duration quiet, foundation::Duration most)
    : key_(std::move(key)), clock_(std::move(clock)), quiet_(quiet), most_(most) {}

SnapshotWriter::~SnapshotWriter() { timer_.cancel(); }

void SnapshotWriter::schedule(Encode encode) {
  if (!held_) {
    std::weak_ptr<SnapshotWriter> weak = weak_from_this();
    held_ = foundation::holdWrites([weak] {
      if (auto self = weak.lock()) self->flush();
    });
  }
  ++scheduled_;
  newest_ = encode;
  next_ = std::move(encode);
  const auto now = clock_->now();
  if (!waitingSince_) waitingSince_ = now;
  // For example, with quiet 1s, most 5s and the first change 4.5s ago, the wait is min(1s, 0.5s) =
  // 0.5s. At 6s the difference is negative and is clamped to zero, so the timer fires at once.
  const foundation::Duration left = std::max(
      foundation::Duration::zero(), std::min(quiet_, most_ - now.difference(*waitingSince_)));
  timer_.cancel();
  std::weak_ptr<SnapshotWriter> weak = weak_from_this();
  timer_ = clock_->singleShot(left, [weak] {
    if (auto self = weak.lock()) self->due();
  });
}

void SnapshotWriter::flush() {
  if (!newest_) return;
  timer_.cancel();
  waitingSince_.reset();
  next_.reset();
  dueNow_ = false;
  Encode encode = std::move(*newest_);
  newest_.reset();
  // Marks everything scheduled so far as written, so a run still encoding an older snapshot skips
  // its write.
  written_ = scheduled_;
  std::optional<foundation::Json> json;
  try {
    json = encode();
  } catch (...) {
    logEncodeError(std::current_exception());
  }
  write(std::move(json));
}

void SnapshotWriter::logEncodeError(std::exception_ptr e) const {
  foundation::Log("clipboard", key_)
      .error("Error serializing state: " + foundation::errorText(e), e,
             foundation::stackTraceOf(e));
}

void SnapshotWriter::write(std::optional<foundation::Json> json) {
  auto storage = foundation::hydratedStorage();
  // The store keeps only the newest of queued writes, so this is not awaited.
  if (json && storage)
    foundation::detach(storage->write(key_, std::move(*json)), "Saving " + key_, key_);
}

void SnapshotWriter::due() {
  waitingSince_.reset();
  dueNow_ = true;
  if (running_) return;  // the running write takes it next
  running_ = true;
  foundation::detach(run(), "Writing the " + key_ + " snapshot", key_);
}

QCoro::Task<void> SnapshotWriter::run() {
  // Holds the writer alive across the awaits below.
  auto self = shared_from_this();
  // Loops so that a change scheduled during an encoding, whose timer has already fired, is written
  // by this run instead of a second one.
  while (dueNow_ && next_) {
    dueNow_ = false;
    Encode encode = std::move(*next_);
    next_.reset();
    const std::uint64_t number = scheduled_;
    std::optional<foundation::Json> json;
    try {
      auto encoding = foundation::offUiThread(std::move(encode));
      json = co_await std::move(encoding);
    } catch (...) {
      logEncodeError(std::current_exception());
    }
    if (number <= written_) continue;  // a flush wrote this or a newer one
    written_ = number;
    // newest_ is kept when a later schedule arrived during the encoding, so a flush still writes
    // that later snapshot.
    if (number == scheduled_) newest_.reset();
    write(std::move(json));
  }
  running_ = false;
}

}  // namespace corvane
