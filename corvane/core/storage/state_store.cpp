/*
 * Keeps the state map in memory on the UI thread and hands every file change to the shared
 * StateStoreWorker as a job. apply changes memory at once and records what it replaced as a
 * pending transaction. When the job's posted completion arrives, finish calls settle, which keeps
 * the change if the file took it and otherwise puts memory back. Writes of one key that queue
 * behind each other merge into one job.
 */
#include "corvane/core/storage/state_store.h"

#include <algorithm>
#include <atomic>

#include "corvane/core/storage/state_store_worker.h"
#include "foundation/async/thread_check.h"
#include "foundation/bloc/held_writes.h"

namespace corvane {

using foundation::Json;

namespace {
// Ids start at 1, while jobs without an owner, such as the one open submits, keep 0 and so belong
// to no store.
std::atomic<std::uint64_t> nextStoreId{1};
}

// The writes of one key merged into one queued job, oldest first, each with
// its waiter. The newest the file can hold is appended; a newer one the file
// refuses fails alone, so it never takes an earlier valid write down with it.
struct StateStore::WritePayload {
  struct Candidate {
    FrameWrite frame;
    std::shared_ptr<WriteCompletion> waiter;
  };
  std::vector<Candidate> candidates;

  void run(BoxBackend& backend) {
    std::vector<WriteResult> results(candidates.size());
    std::size_t i = candidates.size();
    // Newest first. Example with A, B, C queued oldest first: C is refused with BoxFormatError and
    // B is appended, so A and B count as written and C alone fails; settle then rolls C's change
    // back to B's value in memory.
    while (i-- > 0) {
      try {
        backend.append({candidates[i].frame});
      } catch (const BoxFormatError&) {
        // Refused before anything was written: an older value may still go.
        results[i].error = std::current_exception();
        continue;
      } catch (...) {
        // Any other error fails this candidate and every older one; newer candidates already hold
        // their BoxFormatError.
        for (std::size_t j = 0; j <= i; ++j) results[j].error = std::current_exception();
        break;
      }
      // Written; the older values it replaces count as written too.
      for (std::size_t j = 0; j <= i; ++j) results[j].written = true;
      // A failed compaction is reported to the newest written candidate only; its written flag
      // stays true, so its memory change is kept.
      try {
        backend.compactIfNeeded();
      } catch (...) {
        results[i].error = std::current_exception();
      }
      break;
    }
    // When every candidate is refused, the loop ends with all results failed and none written.
    for (std::size_t j = 0; j < candidates.size(); ++j) candidates[j].waiter->complete(results[j]);
  }
};

QCoro::Task<std::shared_ptr<StateStore>> StateStore::open(std::string directory) {
  return open(std::move(directory), Options{});
}

QCoro::Task<std::shared_ptr<StateStore>> StateStore::open(std::string directory, Options options) {
  struct Opened {
    std::shared_ptr<BoxBackend> backend;
    std::map<BoxKey, StoredValue> values;
    std::exception_ptr error;
  };
  auto completion = std::make_shared<foundation::PostedCompletion<Opened>>();
  auto job = std::make_shared<StateStoreWorker::Job>();
  job->touchesAllKeys = true;
  // Runs on the worker, which loads the values while opening; any error is carried back in Opened
  // and rethrown below after the await, so the worker loop never sees it.
  job->run = [directory, options, completion] {
    Opened opened;
    try {
      opened.backend = BoxBackend::open(directory, kBoxName, options.maxFrameLength, opened.values);
    } catch (...) {
      opened.error = std::current_exception();
    }
    completion->complete(std::move(opened));
  };
  StateStoreWorker::instance().submit(job);
  Opened opened = co_await *completion;
  if (opened.error) std::rethrow_exception(opened.error);
  co_return std::shared_ptr<StateStore>(new StateStore(
      std::move(directory), options, std::move(opened.backend), std::move(opened.values)));
}

StateStore::StateStore(std::string directory, Options options, std::shared_ptr<BoxBackend> backend,
                       std::map<BoxKey, StoredValue> values)
    : directory_(std::move(directory)),
      options_(options),
      id_(nextStoreId++),
      backend_(std::move(backend)),
      values_(std::move(values)) {}

// Queued jobs keep the backend; the last of them closes it.
StateStore::~StateStore() = default;

std::optional<Json> StateStore::read(const std::string& key) const {
  return read(BoxKey::text(key));
}

std::optional<Json> StateStore::read(const BoxKey& key) const {
  foundation::assertOnUiThread("StateStore::read");
  if (!open_) return std::nullopt;
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // A value loaded from the file may have no JSON form; reading it throws with the reason kept at
  // load rather than returning nothing.
  if (!it->second.json)
    throw foundation::StateError("The stored value of " + key.toString() +
                                 " has no plain form: " + it->second.notPlainReason);
  return *it->second.json;
}

std::vector<BoxKey> StateStore::keys() const {
  std::vector<BoxKey> out;
  if (!open_) return out;
  for (const auto& entry : values_) out.push_back(entry.first);
  return out;
}

QCoro::Task<void> StateStore::write(const std::string& key, Json value) {
  auto task = write(BoxKey::text(key), std::move(value));
  co_await std::move(task);
}

QCoro::Task<void> StateStore::write(BoxKey key, Json value) {
  if (!open_) co_return;
  // Checked before apply, so an invalid key throws with memory and queue untouched.
  BoxFile::checkKey(key);
  // Memory and the frame share this one JSON object through the shared pointer, so the worker does
  // not get its own copy.
  auto json = std::make_shared<const Json>(std::move(value));
  const std::uint64_t transaction = apply({{key, StoredValue{json, {}}}});
  auto completion = submitFrame(FrameWrite{key, json});
  auto task = finish(std::move(completion), transaction);
  co_await std::move(task);
}

QCoro::Task<void> StateStore::remove(const std::string& key) {
  auto task = remove(BoxKey::text(key));
  co_await std::move(task);
}

QCoro::Task<void> StateStore::remove(BoxKey key) {
  // An absent key queues nothing and appends no deletion frame.
  if (!open_ || values_.count(key) == 0) co_return;
  const std::uint64_t transaction = apply({{key, std::nullopt}});
  auto completion = submitFrame(FrameWrite{key, nullptr});
  auto task = finish(std::move(completion), transaction);
  co_await std::move(task);
}

QCoro::Task<void> StateStore::clear() {
  if (!open_) co_return;
  Changes changes;
  for (const auto& entry : values_) changes.emplace(entry.first, std::nullopt);
  const std::uint64_t transaction = apply(changes);
  // A whole-box job stops merging, so a write made after the clear cannot join a write queued
  // before it.
  auto completion = submitWholeBox([](BoxBackend& box) { box.clear(); });
  auto task = finish(std::move(completion), transaction);
  co_await std::move(task);
}

QCoro::Task<void> StateStore::compact() {
  if (!open_) co_return;
  auto completion = submitWholeBox([](BoxBackend& box) { box.compactIfStale(); });
  // The empty transaction gives finish an id to settle; settle drops it with nothing to restore.
  auto task = finish(std::move(completion), apply({}));
  co_await std::move(task);
}

QCoro::Task<void> StateStore::close() {
  foundation::assertOnUiThread("StateStore::close");
  if (!open_) co_return;
  // Held writes are flushed first so they enter the queue ahead of the close job.
  foundation::flushHeldWrites();
  open_ = false;
  values_.clear();
  // With pending_ emptied, the settle of a write still in flight finds no transaction and leaves
  // the emptied memory alone.
  pending_.clear();
  auto completion = submitWholeBox([](BoxBackend& box) { box.close(); });
  WriteResult result = co_await *completion;
  if (result.error) std::rethrow_exception(result.error);
}

void StateStore::waitForPendingWork() { StateStoreWorker::instance().waitUntilIdle(); }

std::uint64_t StateStore::apply(const Changes& changes) {
  // Every write, removal and clearing passes here.
  foundation::assertOnUiThread("StateStore write");
  // Records what each key held before the change (nothing when absent) before changing it, so
  // settle can undo it; ids rise by one per call.
  Transaction transaction{nextTransaction_++, {}};
  for (const auto& [key, next] : changes) {
    auto it = values_.find(key);
    transaction.replaced[key] =
        it == values_.end() ? std::nullopt : std::optional<StoredValue>(it->second);
    if (next) {
      values_[key] = *next;
    } else if (it != values_.end()) {
      values_.erase(it);
    }
  }
  pending_.push_back(std::move(transaction));
  return pending_.back().id;
}

void StateStore::settle(std::uint64_t transaction, bool written) {
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [&](const Transaction& t) { return t.id == transaction; });
  if (it == pending_.end()) return;
  // Example: T1 sets k from v0 to v1, and T2 sets it from v1 to v2. If T1 fails while T2 is
  // pending, T2 takes over v0 and memory keeps v2; if T2 then fails too, memory returns to v0.
  if (!written) {
    for (auto& [key, before] : it->replaced) {
      // A later change of the same key, still pending, takes over what this
      // one replaced; only the newest pending change restores memory.
      auto later = std::find_if(std::next(it), pending_.end(),
                                [&](const Transaction& t) { return t.replaced.count(key) != 0; });
      if (later != pending_.end()) {
        later->replaced[key] = before;
      } else if (before) {
        values_[key] = *before;
      } else {
        values_.erase(key);
      }
    }
  }
  // What the change replaced may be a large snapshot: it is freed on the
  // worker, not on the UI thread.
  auto replaced = std::make_shared<Changes>(std::move(it->replaced));
  pending_.erase(it);
  if (replaced->empty()) return;
  auto job = std::make_shared<StateStoreWorker::Job>();
  // The job has an owner but no key, so it neither merges nor blocks a merge of a later write.
  job->owner = id_;
  job->run = [replaced] { replaced->clear(); };
  StateStoreWorker::instance().submit(std::move(job));
}

std::shared_ptr<StateStore::WriteCompletion> StateStore::submitFrame(FrameWrite frame) {
  auto completion = std::make_shared<WriteCompletion>();
  auto& worker = StateStoreWorker::instance();
  // Joins the newest unstarted write of the same key by this store; a started job of that key or a
  // whole-box job in between makes a new job instead.
  const bool merged = worker.mergeIntoQueued(id_, frame.key, [&](StateStoreWorker::Job& job) {
    auto payload = std::static_pointer_cast<WritePayload>(job.payload);
    payload->candidates.push_back({frame, completion});
  });
  if (merged) return completion;

  auto payload = std::make_shared<WritePayload>();
  auto job = std::make_shared<StateStoreWorker::Job>();
  job->owner = id_;
  job->replaceableKey = frame.key;
  payload->candidates.push_back({std::move(frame), completion});
  job->payload = payload;
  // The job holds its own reference to the backend, so it can still run after the store is gone.
  job->run = [backend = backend_, payload] { payload->run(*backend); };
  worker.submit(job);
  return completion;
}

std::shared_ptr<StateStore::WriteCompletion> StateStore::submitWholeBox(
    std::function<void(BoxBackend&)> work) {
  auto completion = std::make_shared<WriteCompletion>();
  auto job = std::make_shared<StateStoreWorker::Job>();
  job->owner = id_;
  job->touchesAllKeys = true;
  job->run = [backend = backend_, work = std::move(work), completion] {
    WriteResult result;
    try {
      work(*backend);
      result.written = true;
    } catch (...) {
      result.error = std::current_exception();
    }
    completion->complete(result);
  };
  StateStoreWorker::instance().submit(job);
  return completion;
}

QCoro::Task<void> StateStore::finish(std::shared_ptr<WriteCompletion> completion,
                                     std::uint64_t transaction) {
  // Keeps the store alive until its write has settled.
  auto self = shared_from_this();
  WriteResult result = co_await *completion;
  // Settled before rethrowing, so a failed write's memory change is undone even though the caller
  // sees an exception.
  self->settle(transaction, result.written);
  if (result.error) std::rethrow_exception(result.error);
}

}  // namespace corvane
