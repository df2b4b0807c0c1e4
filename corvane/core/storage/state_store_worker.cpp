#include "corvane/core/storage/state_store_worker.h"

#include <QCoreApplication>
#include <algorithm>

#include "foundation/async/thread_check.h"
#include "foundation/bloc/held_writes.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog("storage", "StateStore");

}  // namespace

StateStoreWorker& StateStoreWorker::instance() {
  // Never destroyed: jobs may still be posting results while the process ends.
  static StateStoreWorker* worker = new StateStoreWorker();
  return *worker;
}

StateStoreWorker::StateStoreWorker() : thread_([this] { loop(); }) {
  thread_.detach();
  // Quitting must not lose queued writes: the tray's quit does not wait for
  // the store's close, so the event loop's end waits for the queue instead.
  if (auto* app = QCoreApplication::instance()) {
    QObject::connect(app, &QCoreApplication::aboutToQuit, [this] { drainAtQuit(); });
  }
}

void StateStoreWorker::drainAtQuit() {
  const auto deadline = std::chrono::steady_clock::now() + quitDrainLimit_;
  foundation::flushHeldWrites();
  std::vector<QuitWait> others;
  for (const auto& begin : atQuit_)
    if (auto wait = begin()) others.push_back(std::move(wait));
  if (!waitUntilIdle(quitDrainLimit_))
    kLog.warning("Quitting with state writes still queued: the disk does not answer");
  for (const auto& wait : others) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    wait(std::max(left, std::chrono::milliseconds(0)));
  }
}

void StateStoreWorker::alsoAtQuit(std::function<QuitWait()> begin) {
  foundation::assertOnUiThread("StateStoreWorker::alsoAtQuit");
  atQuit_.push_back(std::move(begin));
}

void StateStoreWorker::submit(std::shared_ptr<Job> job) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

bool StateStoreWorker::mergeIntoQueued(std::uint64_t owner, const BoxKey& key,
                                       const std::function<void(Job&)>& merge) {
  std::lock_guard lock(mutex_);
  for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
    Job& job = **it;
    if (job.owner != owner) continue;
    if (job.touchesAllKeys) return false;
    if (!job.replaceableKey) continue;  // a write of other keys
    if (*job.replaceableKey != key) continue;
    if (job.started) return false;
    merge(job);
    return true;
  }
  return false;
}

void StateStoreWorker::waitUntilIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !running_; });
}

bool StateStoreWorker::waitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return queue_.empty() && !running_; });
}

void StateStoreWorker::loop() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !queue_.empty(); });
      job = queue_.front();
      job->started = true;
      running_ = true;
    }
    try {
      job->run();
    } catch (...) {
      // Jobs hand their errors back themselves; the worker must outlive a bad one.
    }
    {
      std::lock_guard lock(mutex_);
      // Popped only now, so a merge never picks a job that has started.
      queue_.pop_front();
      running_ = false;
    }
    idle_.notify_all();
  }
}

}  // namespace corvane
