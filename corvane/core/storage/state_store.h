#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "corvane/core/storage/box_backend.h"
#include "corvane/core/storage/box_file.h"
#include "corvane/core/storage/box_key.h"
#include "corvane/core/storage/state_store_errors.h"
#include "foundation/async/completion.h"
#include "foundation/bloc/hydrated_storage.h"
#include "foundation/json/json.h"

namespace corvane {

// The persisted state of the state holders: a key-value map held wholly in
// memory and mirrored in the append-only file hydrated_box.hive. Reads come
// from memory; writes update memory at once and are encoded and appended on
// the store's worker thread, in call order. A queued write that has not
// started yet may be replaced by a newer write of the same key; awaiting a
// write waits until it (or the newer value) is in the file. A newer value the
// file refuses fails alone: the newest earlier one is written instead.
// UI thread only (checked in debug builds); the file is the worker's.
class StateStore final : public foundation::HydratedStorage,
                         public std::enable_shared_from_this<StateStore> {
 public:
  static constexpr const char* kBoxName = "hydrated_box";

  struct Options {
    // Frames longer than this are refused (the format's limit; lower in tests).
    std::uint64_t maxFrameLength = BoxFile::kMaxFrameLength;
  };

  // Opens the box in the folder, creating the folder when needed. Throws
  // StateStoreLocked when another process holds the store, BoxFormatError for
  // a frame that passes its checksum but cannot be decoded, StateStoreError
  // for file errors.
  static QCoro::Task<std::shared_ptr<StateStore>> open(std::string directory);
  static QCoro::Task<std::shared_ptr<StateStore>> open(std::string directory, Options options);
  ~StateStore() override;

  bool isOpen() const { return open_; }
  const std::string& directory() const { return directory_; }

  // Nothing for an absent key or a closed store. Throws foundation::StateError
  // for a value in the file that has no plain JSON form.
  std::optional<foundation::Json> read(const std::string& key) const override;
  std::optional<foundation::Json> read(const BoxKey& key) const;
  std::vector<BoxKey> keys() const;

  // Nothing happens on a closed store. A key or value that cannot be stored
  // (a text key over 255 bytes, a frame over the length limit, a text that is
  // not UTF-8, binary JSON) fails with BoxFormatError; a failed write leaves
  // memory and file as they were.
  QCoro::Task<void> write(const std::string& key, foundation::Json value) override;
  QCoro::Task<void> write(BoxKey key, foundation::Json value);
  // Appends a deletion frame when the key is present.
  QCoro::Task<void> remove(const std::string& key) override;
  QCoro::Task<void> remove(BoxKey key);
  // Removes every key and empties the file.
  QCoro::Task<void> clear() override;
  // Compacts the file when it holds replaced or deleted values.
  QCoro::Task<void> compact() override;
  // Takes the writes held back by their holders first, runs after everything
  // queued before it, then closes the files and deletes the lock file;
  // nothing when already closed.
  QCoro::Task<void> close() override;

  // Blocks until the worker has run every job queued so far, for every store.
  static void waitForPendingWork();

 private:
  struct WriteResult {
    bool written = false;
    std::exception_ptr error;
  };
  using WriteCompletion = foundation::PostedCompletion<WriteResult>;
  struct WritePayload;
  using Changes = std::map<BoxKey, std::optional<StoredValue>>;
  struct Transaction {
    std::uint64_t id;
    Changes replaced;  // what each change replaced (nothing: the key was absent)
  };

  StateStore(std::string directory, Options options, std::shared_ptr<BoxBackend> backend,
             std::map<BoxKey, StoredValue> values);

  std::uint64_t apply(const Changes& changes);
  void settle(std::uint64_t transaction, bool written);
  std::shared_ptr<WriteCompletion> submitFrame(FrameWrite frame);
  std::shared_ptr<WriteCompletion> submitWholeBox(std::function<void(BoxBackend&)> work);
  QCoro::Task<void> finish(std::shared_ptr<WriteCompletion> completion, std::uint64_t transaction);

  std::string directory_;
  Options options_;
  std::uint64_t id_;
  std::shared_ptr<BoxBackend> backend_;
  std::map<BoxKey, StoredValue> values_;
  std::list<Transaction> pending_;
  std::uint64_t nextTransaction_ = 1;
  bool open_ = true;
};

}  // namespace corvane
