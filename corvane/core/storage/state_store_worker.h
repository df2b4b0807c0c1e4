#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "corvane/core/storage/box_key.h"

namespace corvane {

// The one process-wide thread on which every state store opens, encodes,
// appends, compacts and closes, one job at a time in submission order: this
// queue is the store's process-wide lock. submit, mergeIntoQueued and the
// waits are thread-safe (under the queue's lock); alsoAtQuit is UI thread only.
class StateStoreWorker {
 public:
  struct Job {
    std::uint64_t owner = 0;               // the store the job works for
    std::optional<BoxKey> replaceableKey;  // set for a single-key write
    bool touchesAllKeys = false;           // open, clear, close
    bool started = false;                  // guarded by the queue's mutex
    std::shared_ptr<void> payload;         // what a merge may change before the start
    std::function<void()> run;
  };

  static StateStoreWorker& instance();

  void submit(std::shared_ptr<Job> job);

  // Under the queue's lock, finds the newest queued job of the owner that
  // touches the key; when it is a single-key write not yet started, calls
  // merge(job) and returns true. Otherwise returns false.
  bool mergeIntoQueued(std::uint64_t owner, const BoxKey& key,
                       const std::function<void(Job&)>& merge);

  // Blocks until every job submitted so far has run.
  void waitUntilIdle();
  // The same, for at most the limit; whether the queue is empty.
  bool waitUntilIdle(std::chrono::milliseconds limit);

  // How long the end of the event loop waits for queued writes: long enough
  // for a slow disk, short enough that a stuck one never hangs quitting.
  static constexpr std::chrono::milliseconds kQuitDrainLimit{3000};
  void setQuitDrainLimit(std::chrono::milliseconds limit) { quitDrainLimit_ = limit; }

  // Other work that ends within the same limit when quitting (closing the
  // databases): `begin` starts it before the queue is drained and returns how
  // to wait for it, given what is left of the limit. A begin that returns no
  // wait has nothing to do.
  using QuitWait = std::function<void(std::chrono::milliseconds)>;
  void alsoAtQuit(std::function<QuitWait()> begin);

 private:
  StateStoreWorker();
  void loop();
  void drainAtQuit();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::shared_ptr<Job>> queue_;
  bool running_ = false;
  std::chrono::milliseconds quitDrainLimit_ = kQuitDrainLimit;
  std::vector<std::function<QuitWait()>> atQuit_;  // UI thread only
  std::thread thread_;
};

}  // namespace corvane
