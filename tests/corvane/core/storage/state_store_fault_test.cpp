// The state store under failing disks, refused values, a second instance
// and the end of the process.
#include <gtest/gtest.h>

#include <map>

#include <QCoreApplication>
#include <csignal>
#include <filesystem>
#include <future>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corvane/core/storage/box_io_hooks.h"
#include "corvane/core/storage/state_store.h"
#include "corvane/core/storage/state_store_worker.h"
#include "tests/corvane/core/storage/state_store_test_support.h"
#include "tests/support/file_modes.h"
#include "tests/support/no_room.h"
#include "tests/support/temp_dir.h"

namespace corvane {
namespace {

using foundation::Json;
using foundation::runUntilDone;
using namespace corvane::test;
namespace fs = std::filesystem;

// Holds the worker so that writes queue up behind it until released.
struct WorkerGate {
  // release is set at most once, by open(); opened is its shared future, so the queued job and
  // open() can both look at it.
  std::promise<void> release;
  std::shared_future<void> opened = release.get_future().share();
  // The submitted job blocks on the future, so the worker stays busy and every write made before
  // open() queues behind it.
  WorkerGate() {
    auto job = std::make_shared<StateStoreWorker::Job>();
    job->run = [gate = opened] { gate.wait(); };
    StateStoreWorker::instance().submit(job);
  }
  // Opening in the destructor keeps the worker from blocking forever when a test ends early.
  ~WorkerGate() { open(); }
  void open() {
    // set_value on a promise already set throws std::future_error; checking readiness first lets
    // open() be called any number of times.
    if (opened.wait_for(std::chrono::seconds(0)) != std::future_status::ready) release.set_value();
  }
};

struct HookReset {
  // Restores default-constructed hooks, so a hook that captured a test's locals by reference is
  // gone after that test.
  ~HookReset() { BoxIoHooks::instance() = BoxIoHooks{}; }
};

mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  // Only permission bits are kept; stat's result is not checked, so a missing path gives 0 from
  // the zeroed struct.
  return st.st_mode & 0777;
}

TEST(StateStoreFaults, ARefusedNewerWriteFailsAloneAndTheQueuedEarlierOneIsWritten) {
  test_support::TempDir dir;
  StateStore::Options small;
  // 200 bytes lets short values through and refuses a 300-character string.
  small.maxFrameLength = 200;
  auto store = openStore(dir.path(), small);
  runUntilDone(store->write("k", "before"));

  WorkerGate gate;
  // Both writes queue behind the gate: the refused newer one fails on its own, and the queued
  // "valid" is neither dropped nor replaced by it.
  auto valid = store->write("k", "valid");
  auto refused = store->write("k", std::string(300, 'x'));  // over the frame limit
  gate.open();
  runUntilDone(std::move(valid));
  EXPECT_THROW(runUntilDone(std::move(refused)), BoxFormatError);
  EXPECT_EQ(store->read("k"), Json("valid"));

  // Behind a newer valid value, a refusable one is replaced before it is
  // ever encoded, like every queued value: all three settle on the newest.
  WorkerGate second;
  auto first = store->write("k", "one");
  auto bad = store->write("k", "\xC3");  // not UTF-8
  auto last = store->write("k", "two");
  second.open();
  runUntilDone(std::move(first));
  runUntilDone(std::move(bad));
  runUntilDone(std::move(last));
  EXPECT_EQ(store->read("k"), Json("two"));
  closeStore(store);

  // Reopening shows the file, not only memory, holds "two".
  auto reopened = openStore(dir.path(), small);
  EXPECT_EQ(reopened->read("k"), Json("two"));
  closeStore(reopened);
}

TEST(StateStoreFaults, ALockedStoreIsNotTakenForDamage) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  bool takenForDamage = false;
  bool locked = false;
  // StateStoreError is caught first, so a lock failure that this handler matches counts as damage
  // and fails the test.
  try {
    openStore(dir.path());
  } catch (const StateStoreError&) {
    takenForDamage = true;  // a handler here would delete the live store's files
  } catch (const StateStoreLocked&) {
    locked = true;
  }
  EXPECT_FALSE(takenForDamage);
  EXPECT_TRUE(locked);
  closeStore(store);
}

TEST(StateStoreFaults, QuittingDrainsTheQueueWithinItsLimit) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  auto app = QCoreApplication::instance();
  {
    SCOPED_TRACE("a disk that answers: every queued write is in the file when quitting ends");
    WorkerGate gate;
    auto pending = store->write("k", "queued");
    // The gate is opened from another thread because the drain may block this one; whichever runs
    // first, the write must be in the file when aboutToQuit returns.
    std::thread releaser([&] { gate.open(); });
    // aboutToQuit is invoked directly on the application, so the store's quit handling runs on
    // this thread before the call returns.
    QMetaObject::invokeMethod(app, "aboutToQuit", Qt::DirectConnection);
    releaser.join();
    // The file is read before the task is awaited: exactly one frame, the queued value.
    const auto frames = framesOf(readBytes(boxPath(dir.path())));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].value->toJson(), Json("queued"));
    runUntilDone(std::move(pending));
  }
  {
    SCOPED_TRACE("a stuck disk: quitting goes on after the limit");
    // With a 1 ms limit and the gate shut, quitting must return while the write still waits,
    // leaving only the earlier frame in the file.
    StateStoreWorker::instance().setQuitDrainLimit(std::chrono::milliseconds(1));
    WorkerGate stuck;
    auto pending = store->write("k", "stuck");
    QMetaObject::invokeMethod(app, "aboutToQuit", Qt::DirectConnection);  // returns
    EXPECT_EQ(framesOf(readBytes(boxPath(dir.path()))).size(), 1u);
    // The worker is a process-wide instance, so the default limit is put back before later tests.
    StateStoreWorker::instance().setQuitDrainLimit(StateStoreWorker::kQuitDrainLimit);
    // The stuck write completes once the gate opens, so it was not dropped.
    stuck.open();
    runUntilDone(std::move(pending));
  }
  closeStore(store);
}

TEST(StateStoreFaults, QuittingDuringABurstLeavesTheLastStateInTheFile) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  std::vector<QCoro::Task<void>> pending;
  {
    // 400 writes on two keys pile up; quitting must still leave each key's last value, 200 and
    // -200.
    WorkerGate gate;  // the burst piles up behind a busy worker
    for (int i = 1; i <= 200; ++i) {
      pending.push_back(store->write("ClipboardCubit", Json{{"n", i}}));
      pending.push_back(store->write("SettingsCubit", Json{{"n", -i}}));
    }
    std::thread releaser([&] { gate.open(); });
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    releaser.join();
  }
  std::map<std::string, Json> last;
  for (const auto& frame : framesOf(readBytes(boxPath(dir.path()))))
    if (frame.value) last[frame.key.toString()] = frame.value->toJson();
  EXPECT_EQ(last["ClipboardCubit"], (Json{{"n", 200}}));
  EXPECT_EQ(last["SettingsCubit"], (Json{{"n", -200}}));
  // Every task is awaited so none is left pending when the store closes.
  for (auto& p : pending) runUntilDone(std::move(p));
  closeStore(store);
}

TEST(StateStoreFaults, FilesAreTheUsersOnly) {
  test_support::TempDir dir;
  // Under umask 0 default modes would stay open to others; both masks must give 0700 and 0600.
  // to_string(022) is "18", so the folders are data0 and data18.
  for (const mode_t mask : {0, 022}) {  // the modes must not rely on the umask
    test_support::UmaskScope umask(mask);
    const std::string folder = dir.file("data" + std::to_string(mask));
    auto store = openStore(folder);
    runUntilDone(store->write("k", 1));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(boxPath(folder)), 0600u);
    EXPECT_EQ(modeOf(lockPath(folder)), 0600u);
    closeStore(store);
  }
}

TEST(StateStoreFaults, AFailedAppendIsCutOffAndTheNextOneStartsWhereItDid) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  runUntilDone(store->write("a", "kept"));
  const auto size = fs::file_size(boxPath(dir.path()));

  // A file-size limit just past the end lets the write in only partly.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit tight = old;
  // Only 10 bytes of the 1000-byte value's frame fit under the limit.
  tight.rlim_cur = size + 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  try {
    runUntilDone(store->write("b", std::string(1000, 'x')));
    ADD_FAILURE() << "the write went through";
  } catch (const StateStoreError& e) {
    EXPECT_TRUE(e.stackTrace().empty()) << "no room is no fault of the code: no stack trace";
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  // Had the partial bytes stayed, "c" would land behind them and reopening could reject it.
  EXPECT_EQ(fs::file_size(boxPath(dir.path())), size) << "no partial frame left behind";
  EXPECT_EQ(store->read("b"), std::nullopt);
  runUntilDone(store->write("c", "after"));
  closeStore(store);
  auto reopened = openStore(dir.path());
  EXPECT_EQ(reopened->read("a"), Json("kept"));
  EXPECT_EQ(reopened->read("c"), Json("after"));
  closeStore(reopened);
}

TEST(StateStoreFaults, OnAFullDiskTheStoreOpensWritesFailAloneAndResumeWithRoom) {
  test_support::FullDisk disk;
  // A full disk cannot be made on every machine; the test is then skipped with the reason.
  if (!disk.available()) GTEST_SKIP() << disk.whyUnavailable();
  const std::string dir = disk.file("data");
  auto store = openStore(dir);
  runUntilDone(store->write("AuthCubit", Json{{"user", "ada"}}));
  closeStore(store);
  // The disk is filled after closing, so the next open happens on a full disk.
  disk.fill();

  // Not even the lock file's content fits: the store opens all the same.
  auto full = openStore(dir);
  EXPECT_EQ(full->read("AuthCubit"), (Json{{"user", "ada"}}));
  const Bytes before = readBytes(boxPath(dir));
  try {
    runUntilDone(full->write("ClipboardCubit", std::string(64 * 1024, 'c')));
    ADD_FAILURE() << "the write went through";
  } catch (const StateStoreError& e) {
    // The message carries the system's no-space text and, as with the size limit, no stack trace.
    EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos);
    EXPECT_TRUE(e.stackTrace().empty());
  }
  EXPECT_EQ(full->read("ClipboardCubit"), std::nullopt);
  EXPECT_EQ(readBytes(boxPath(dir)), before);

  // With room back the same handle writes again: the failure did not leave the store unusable.
  disk.makeRoom();
  runUntilDone(full->write("ClipboardCubit", std::string(64 * 1024, 'c')));
  closeStore(full);
  auto reopened = openStore(dir);
  EXPECT_EQ(reopened->read("AuthCubit"), (Json{{"user", "ada"}}));
  EXPECT_EQ(reopened->read("ClipboardCubit"), Json(std::string(64 * 1024, 'c')));
  closeStore(reopened);
}

TEST(StateStoreFaults, TheCompactedFileIsFlushedBeforeItReplacesTheBox) {
  test_support::TempDir dir;
  HookReset reset;
  int flushes = 0;
  bool failFlush = true;
  // The hook stands in for the compacted file's flush, checks the compacted file exists at that
  // moment, and fails with EIO while failFlush is set.
  BoxIoHooks::instance().syncCompacted = [&](int fd) {
    ++flushes;
    EXPECT_TRUE(fs::exists(compactPath(dir.path())));
    if (failFlush) {
      errno = EIO;
      return -1;
    }
    return ::fsync(fd);
  };
  auto store = openStore(dir.path());
  // Values 0 to 60 leave 60 stale frames, one short of compaction, so nothing is flushed yet.
  for (int i = 0; i <= 60; ++i) runUntilDone(store->write("k", i));
  EXPECT_EQ(flushes, 0);
  const Bytes box = readBytes(boxPath(dir.path()));

  // A failed flush leaves the box as it was and no compacted file.
  EXPECT_THROW(runUntilDone(store->write("k", 61)), StateStoreError);
  EXPECT_EQ(flushes, 1);
  EXPECT_FALSE(fs::exists(compactPath(dir.path())));
  EXPECT_EQ(framesOf(readBytes(boxPath(dir.path()))).size(), framesOf(box).size() + 1);

  failFlush = false;
  // The next write compacts again, now flushed, down to one frame.
  runUntilDone(store->write("k", 62));
  EXPECT_EQ(flushes, 2);
  EXPECT_EQ(framesOf(readBytes(boxPath(dir.path()))).size(), 1u);
  closeStore(store);
  auto reopened = openStore(dir.path());
  EXPECT_EQ(reopened->read("k"), Json(62));
  closeStore(reopened);
}

TEST(StateStoreFaults, ALockFileReplacedWhileLockingIsLockedAgain) {
  test_support::TempDir dir;
  HookReset reset;
  int calls = 0;
  // The holder before us deletes its lock file between our open and our lock.
  BoxIoHooks::instance().beforeLock = [&](const std::string& path) {
    // The first call deletes the file the store just opened, so its lock would be on a file no
    // longer at the path; the store tries again, hence two calls.
    if (calls++ == 0) ::unlink(path.c_str());
  };
  auto store = openStore(dir.path());
  EXPECT_EQ(calls, 2);
  BoxIoHooks::instance().beforeLock = nullptr;
  EXPECT_TRUE(fs::exists(lockPath(dir.path())));
  // A second open in the process is refused, so the lock held is on the file at the path.
  EXPECT_THROW(openStore(dir.path()), StateStoreLocked) << "the lock is on the named file";
  closeStore(store);

  // With the file deleted on every attempt, the open gives up with StateStoreError instead of
  // retrying forever.
  BoxIoHooks::instance().beforeLock = [](const std::string& path) { ::unlink(path.c_str()); };
  EXPECT_THROW(openStore(dir.path()), StateStoreError) << "gives up on a file that keeps going";
}

}  // namespace
}  // namespace corvane
