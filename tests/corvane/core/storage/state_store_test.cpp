/*
 * Tests the state store's everyday behaviour: writes, deletions, clearing, damage recovery,
 * compaction, locking and refused values. Each test opens a store on a fresh temporary folder with
 * openStore, drives its asynchronous tasks to completion with runUntilDone, closes it, and often
 * reopens the same folder to see what survived. The box file is also inspected directly with
 * readBytes and framesOf, so tests check frame counts, byte sizes and cut-off tails, not only what
 * read returns. Damage, a lock held by another process and an interrupted compaction are produced
 * by editing bytes, forking a child or renaming files between opens.
 */
#include "corvane/core/storage/state_store.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

#include <future>
#include <map>

#include "corvane/core/storage/crc32.h"
#include "corvane/core/storage/state_store_worker.h"
#include "foundation/log/log.h"
#include "tests/corvane/core/storage/state_store_test_support.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/support/temp_dir.h"

namespace corvane {
namespace {

using foundation::Json;
using foundation::runUntilDone;
using namespace corvane::test;
namespace fs = std::filesystem;

TEST(StateStore, WritesShowAtOnceAndSurviveReopening) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  const Json snapshot = Json::parse(R"({"items":[{"id":"a","pinned":true}],"ratio":0.25})");
  auto pending = store->write("ClipboardCubit", snapshot);
  EXPECT_EQ(store->read("ClipboardCubit"), snapshot);  // before the append has finished
  runUntilDone(std::move(pending));
  // 9007199254740993 has no exact double; it comes back as the nearest one, 9007199254740992,
  // still typed as an integer.
  runUntilDone(store->write("Big", Json(9007199254740993LL)));  // 2^53 + 1
  runUntilDone(store->write(BoxKey::integer(5), Json("by number")));
  EXPECT_EQ(store->read("Missing"), std::nullopt);
  closeStore(store);
  // After close the handle answers nothing rather than throwing, even for a key it held.
  EXPECT_EQ(store->read("ClipboardCubit"), std::nullopt);  // closed

  auto again = openStore(dir.path());
  EXPECT_EQ(again->read("ClipboardCubit"), snapshot);
  const Json big = *again->read("Big");
  EXPECT_TRUE(big.is_number_integer());
  EXPECT_EQ(big.get<std::int64_t>(), 9007199254740992LL);  // stored as a real: precision lost
  EXPECT_EQ(again->read(BoxKey::integer(5)), Json("by number"));
  closeStore(again);
}

TEST(StateStore, ReopensAfterDamage) {
  struct Case {
    const char* name;
    // Damages the file of three frames a=1, b=2, c=3 (given their offsets).
    std::function<void(Bytes&, const std::vector<std::size_t>&)> damage;
    std::vector<std::string> keysLeft;
    bool recovers;
  };
  // Truncating 3 bytes cuts into frame c; a stray byte after c is a partial frame, so all three
  // stay. offsets[2] - 1 is the last byte of frame b, its checksum. Byte 3 of frame b is in its
  // length. Whatever is rejected, every frame from there on goes with it.
  const Case cases[] = {
      {"truncated in the last frame",
       [](Bytes& f, auto&) { f.resize(f.size() - 3); },
       {"a", "b"},
       true},
      {"a stray byte at the end",
       [](Bytes& f, auto&) { f.push_back(0x42); },
       {"a", "b", "c"},
       true},
      {"checksum byte of the middle frame flipped",
       [](Bytes& f, auto& offsets) { f[offsets[2] - 1] ^= 0x10; },
       {"a"},
       true},
      {"length of the middle frame past the end",
       [](Bytes& f, auto& offsets) { f[offsets[1] + 3] = 0x7F; },
       {"a"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    auto store = openStore(dir.path());
    for (const auto& [k, v] :
         std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}, {"c", 3}})
      runUntilDone(store->write(k, v));
    closeStore(store);
    Bytes file = readBytes(boxPath(dir.path()));
    std::vector<std::size_t> offsets;
    // Frame i starts where frames 0 to i-1 end, so the offsets are running sums of frame lengths.
    std::size_t at = 0;
    for (const auto& frame : framesOf(file)) {
      offsets.push_back(at);
      at += frame.length;
    }
    c.damage(file, offsets);
    writeBytes(boxPath(dir.path()), file);

    foundation::CapturingLogSink log;
    auto reopened = openStore(dir.path());
    std::vector<std::string> keys;
    for (const BoxKey& k : reopened->keys()) keys.push_back(k.textValue());
    EXPECT_EQ(keys, c.keysLeft);
    EXPECT_EQ(log.contains("Recovering corrupted box."), c.recovers);
    // The rejected tail is cut off and writing goes on from there.
    EXPECT_EQ(framesOf(readBytes(boxPath(dir.path()))).size(), c.keysLeft.size());
    // Appending d and reopening shows the new frame sits right behind the survivors, giving
    // keysLeft plus one key.
    runUntilDone(reopened->write("d", 4));
    closeStore(reopened);
    auto third = openStore(dir.path());
    EXPECT_EQ(third->keys().size(), c.keysLeft.size() + 1);
    EXPECT_EQ(third->read("d"), Json(4));
    closeStore(third);
  }
}

TEST(StateStore, DeletionSurvivesReopeningAndAbsentKeysWriteNothing) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  runUntilDone(store->write("a", 1));
  runUntilDone(store->write("b", 2));
  runUntilDone(store->remove("a"));
  EXPECT_EQ(store->read("a"), std::nullopt);
  const auto size = fs::file_size(boxPath(dir.path()));
  // Removing a key that was never written appends no frame: the size is unchanged.
  runUntilDone(store->remove("never"));
  EXPECT_EQ(fs::file_size(boxPath(dir.path())), size);
  closeStore(store);

  const auto frames = framesOf(readBytes(boxPath(dir.path())));
  // a=1, b=2, then the deletion of a, stored as a frame with no value.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_FALSE(frames[2].value.has_value());
  auto again = openStore(dir.path());
  EXPECT_EQ(again->read("a"), std::nullopt);
  EXPECT_EQ(again->read("b"), Json(2));
  closeStore(again);
}

TEST(StateStore, ChecksumValidUndecodableFrameFailsTheOpenAndDeletesTheLockFile) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  runUntilDone(store->write("a", "text"));
  closeStore(store);
  Bytes file = readBytes(boxPath(dir.path()));
  file[4] = 2;  // key kind 2; the checksum is made right again below
  // The CRC covers everything but the last four bytes and is stored low byte first, so 0x11223344
  // would be written as 44 33 22 11.
  const std::uint32_t crc = crc32(file.data(), file.size() - 4);
  for (int i = 0; i < 4; ++i) file[file.size() - 4 + i] = std::uint8_t(crc >> (8 * i));
  writeBytes(boxPath(dir.path()), file);

  // The checksum passes, so this is not treated as damage: the open fails, removes the lock file
  // it made, and truncates nothing.
  EXPECT_THROW(openStore(dir.path()), BoxFormatError);
  EXPECT_FALSE(fs::exists(lockPath(dir.path())));
  EXPECT_EQ(readBytes(boxPath(dir.path())), file);  // nothing cut off
}

TEST(StateStore, CompactsOnTheSixtyFirstStaleEntry) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  // One write plus 60 overwrites gives 61 frames, 60 of them stale; the next write makes 61 stale
  // and compaction rewrites the box to a single frame.
  runUntilDone(store->write("SidebarCubit", Json{{"expanded", 0}}));
  for (int i = 1; i <= 60; ++i) runUntilDone(store->write("SidebarCubit", Json{{"expanded", i}}));
  EXPECT_EQ(framesOf(readBytes(boxPath(dir.path()))).size(), 61u);  // 60 stale: not yet

  runUntilDone(store->write("SidebarCubit", Json{{"expanded", 61}}));
  const auto frames = framesOf(readBytes(boxPath(dir.path())));
  ASSERT_EQ(frames.size(), 1u);
  // The file is exactly one frame long, so nothing stale or partial remains.
  EXPECT_EQ(fs::file_size(boxPath(dir.path())), frames[0].length);
  EXPECT_EQ(frames[0].value->toJson(), (Json{{"expanded", 61}}));
  EXPECT_FALSE(fs::exists(compactPath(dir.path())));

  // Appends after the compaction land behind the moved frame.
  runUntilDone(store->write("Other", true));
  closeStore(store);
  auto again = openStore(dir.path());
  EXPECT_EQ(again->read("SidebarCubit"), (Json{{"expanded", 61}}));
  EXPECT_EQ(again->read("Other"), Json(true));
  closeStore(again);
}

// The live frames of a file: the last frame of each key, unless it is a deletion.
std::uint64_t liveBytesOf(const Bytes& file) {
  // Keeps the last frame length per key and drops keys whose last frame is a deletion. For example
  // a(10), a(12), b(8), then deleting b gives 12.
  std::map<BoxKey, std::uint32_t> live;
  for (const auto& frame : framesOf(file)) {
    if (frame.value) {
      live[frame.key] = frame.length;
    } else {
      live.erase(frame.key);
    }
  }
  std::uint64_t bytes = 0;
  for (const auto& [key, length] : live) bytes += length;
  return bytes;
}

TEST(StateStore, LargeOverwritesKeepTheFileWithinTwiceItsLiveBytesPlus64K) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  runUntilDone(store->write("SidebarCubit", Json{{"expanded", true}}));
  int compactions = 0;
  std::uint64_t before = 0;
  // Far fewer than 61 writes, each of a value of 20 to 200 KB, the last ones shrinking.
  for (int i = 0; i < 40; ++i) {
    // For i below 30 the sizes run from 20000 to 20000 + 6000 x 29 = 194000; then 200000 >> (i -
    // 29) halves them, from 100000 at i=30 down to 195 at i=39, whose letter is 'a' + 13 = 'n'.
    const std::size_t size = i < 30 ? 20000 + 6000 * std::size_t(i) : 200000 >> (i - 29);
    runUntilDone(store->write("ClipboardCubit", Json{{"items", std::string(size, 'a' + i % 26)}}));
    const Bytes file = readBytes(boxPath(dir.path()));
    // The bound is checked after every write: size at most twice the live bytes plus 65536.
    ASSERT_LE(file.size(), 2 * liveBytesOf(file) + 64 * 1024) << "after write " << i;
    // A drop in file size counts as a compaction; with only 40 writes they must come from size,
    // not from the count of stale frames.
    if (file.size() < before) ++compactions;
    before = file.size();
  }
  EXPECT_GE(compactions, 10);
  EXPECT_FALSE(fs::exists(compactPath(dir.path())));
  closeStore(store);

  auto again = openStore(dir.path());
  EXPECT_EQ(again->read("ClipboardCubit"), (Json{{"items", std::string(200000 >> 10, 'n')}}));
  EXPECT_EQ(again->read("SidebarCubit"), (Json{{"expanded", true}}));
  closeStore(again);
}

TEST(StateStore, LockFileHoldsIsolatedFalseWhileOpenAndIsGoneAfterClose) {
  test_support::TempDir dir;
  // A lock file left by a multi-worker store only causes a warning.
  writeBytes(lockPath(dir.path()), Bytes{'{', '"', 'i', 's', 'o', 'l', 'a', 't', 'e', 'd', '"', ':',
                                         't', 'r', 'u', 'e', '}'});
  foundation::CapturingLogSink log;
  auto store = openStore(dir.path());
  EXPECT_TRUE(log.contains("multi-worker"));
  // The open rewrote the lock file's content.
  const Bytes lock = readBytes(lockPath(dir.path()));
  EXPECT_EQ(std::string(lock.begin(), lock.end()), R"({"isolated":false})");
  // A refused second open leaves the holder's lock file in place.
  EXPECT_THROW(openStore(dir.path()), StateStoreLocked);  // a second holder, same process
  EXPECT_TRUE(fs::exists(lockPath(dir.path())));
  closeStore(store);
  EXPECT_FALSE(fs::exists(lockPath(dir.path())));
  runUntilDone(store->close());  // closing twice does nothing
}

TEST(StateStore, LockHeldByAnotherProcessIsADistinctErrorThatTouchesNothing) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  runUntilDone(store->write("a", 1));
  closeStore(store);
  // A leftover compacted file and odd lock content are planted so the test can see that a locked
  // open changes none of the three files.
  writeBytes(compactPath(dir.path()), Bytes{1, 2, 3});
  writeBytes(lockPath(dir.path()), Bytes{'x'});
  const Bytes box = readBytes(boxPath(dir.path()));

  // The child writes to ready once it has tried the flock, then blocks reading release until the
  // parent lets it go.
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  // The child of a process with threads may only make calls that take no lock
  // (no allocation: another thread may have held the allocator's lock at the fork).
  const std::string lockFile = lockPath(dir.path());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(lockFile.c_str(), O_RDWR);
    char c = flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    // _exit ends the child without exit handlers or test teardown; codes 2 and 3 tell a failed
    // write from a failed read.
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(release[0], &c, 1) < 0) _exit(3);
    _exit(0);
  }
  // A child that dies early then ends the read below instead of leaving it waiting.
  ::close(ready[1]);
  ::close(release[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  // While the child holds the lock, the open throws StateStoreLocked and all three files keep
  // their bytes.
  EXPECT_THROW(openStore(dir.path()), StateStoreLocked);
  EXPECT_EQ(readBytes(boxPath(dir.path())), box);
  EXPECT_EQ(readBytes(lockPath(dir.path())), Bytes{'x'});
  EXPECT_EQ(readBytes(compactPath(dir.path())), (Bytes{1, 2, 3}));

  // Releasing and reaping the child ends its process, and with it the flock, so the next open
  // succeeds.
  ASSERT_EQ(write(release[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  auto after = openStore(dir.path());  // free again
  EXPECT_EQ(after->read("a"), Json(1));
  closeStore(after);
  for (int fd : {ready[0], release[1]}) ::close(fd);
}

TEST(StateStore, InterruptedCompactionIsRestoredFromTheCompactedFile) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  runUntilDone(store->write("a", "compacted"));
  closeStore(store);
  const Bytes compacted = readBytes(boxPath(dir.path()));

  {
    SCOPED_TRACE("only the compacted file");
    // Only the compacted file is left, as if the process stopped after the box was removed and
    // before the compacted file took its place.
    fs::rename(boxPath(dir.path()), compactPath(dir.path()));
    foundation::CapturingLogSink log;
    auto restored = openStore(dir.path());
    EXPECT_TRUE(log.contains("Restoring compacted file."));
    EXPECT_EQ(restored->read("a"), Json("compacted"));
    EXPECT_FALSE(fs::exists(compactPath(dir.path())));
    closeStore(restored);
  }
  {
    SCOPED_TRACE("both files: the box wins, the leftover goes");
    // A valid box beside a compacted file: the box is used and the leftover deleted, whatever it
    // holds.
    writeBytes(compactPath(dir.path()), Bytes{9, 9, 9});
    auto both = openStore(dir.path());
    EXPECT_EQ(both->read("a"), Json("compacted"));
    EXPECT_FALSE(fs::exists(compactPath(dir.path())));
    closeStore(both);
  }
  {
    SCOPED_TRACE("neither file: an empty box, folders made");
    // The nested folders do not exist yet; the open creates them and an empty box file.
    const std::string nested = dir.path() + "/x/y";
    auto fresh = openStore(nested);
    EXPECT_TRUE(fresh->keys().empty());
    EXPECT_EQ(fs::file_size(boxPath(nested)), 0u);
    closeStore(fresh);
  }
}

TEST(StateStore, RefusedWritesChangeNeitherMemoryNorFile) {
  test_support::TempDir dir;
  StateStore::Options small;
  small.maxFrameLength = 200;
  auto store = openStore(dir.path(), small);
  runUntilDone(store->write("a", "before"));
  const auto size = fs::file_size(boxPath(dir.path()));
  struct Case {
    const char* name;
    std::string key;
    Json value;
  };
  // Each case throws BoxFormatError: a 256-byte key, 300 characters over the 200-byte frame limit,
  // a lone 0xC3 lead byte, and a binary value.
  const Case cases[] = {
      {"key over 255 bytes", std::string(256, 'k'), 1},
      {"value over the frame limit", "a", std::string(300, 'x')},
      {"text that is not UTF-8", "a", "\xC3"},
      {"binary", "a", Json::binary({1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(runUntilDone(store->write(c.key, c.value)), BoxFormatError);
    EXPECT_EQ(store->read("a"), Json("before"));
    // The long key must not appear; for the other cases an unrelated key is checked instead.
    EXPECT_EQ(store->read(c.key.size() > 255 ? c.key : "none"), std::nullopt);
    EXPECT_EQ(fs::file_size(boxPath(dir.path())), size);
  }
  closeStore(store);
}

TEST(StateStore, QueuedWritesOfAKeyCoalesceAndCloseDrainsThem) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  std::vector<QCoro::Task<void>> writes;
  for (int i = 0; i < 200; ++i) {
    writes.push_back(store->write("k", i));
    writes.push_back(store->write("other", -i));
    // A read sees the newest value at once, however many appends are still queued.
    EXPECT_EQ(store->read("k"), Json(i));
  }
  auto closing = store->close();         // not awaited, like the tray's quit
  runUntilDone(store->write("k", 999));  // after close: nothing
  // A write after close changes nothing and the closed store reads nothing.
  EXPECT_EQ(store->read("k"), std::nullopt);
  StateStore::waitForPendingWork();
  runUntilDone(std::move(closing));
  for (auto& w : writes) runUntilDone(std::move(w));  // every write completed without error
  EXPECT_FALSE(fs::exists(lockPath(dir.path())));

  auto again = openStore(dir.path());
  // The last queued values, 199 and -199, reached the file; 999 did not.
  EXPECT_EQ(again->read("k"), Json(199));
  EXPECT_EQ(again->read("other"), Json(-199));
  closeStore(again);
}

TEST(StateStore, AQueuedWriteIsReplacedByANewerWriteOfTheSameKey) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  // Holds the worker so the writes below queue up behind it.
  std::promise<void> release;
  auto blocker = std::make_shared<StateStoreWorker::Job>();
  blocker->run = [gate = release.get_future().share()] { gate.wait(); };
  StateStoreWorker::instance().submit(blocker);

  std::vector<QCoro::Task<void>> writes;
  // The newer write of k takes the queued write's place, so k's single frame, 50, is written
  // before j's even though it was submitted after it.
  writes.push_back(store->write("k", std::string(10, 'x')));
  for (int i = 1; i < 50; ++i) writes.push_back(store->write("k", i));
  writes.push_back(store->write("j", "other"));
  writes.push_back(store->write("k", 50));  // replaces the queued one, past the write of j
  release.set_value();
  for (auto& w : writes) runUntilDone(std::move(w));

  const auto frames = framesOf(readBytes(boxPath(dir.path())));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].key, BoxKey::text("k"));
  EXPECT_EQ(frames[0].value->toJson(), Json(50));
  EXPECT_EQ(frames[1].value->toJson(), Json("other"));
  closeStore(store);
}

TEST(StateStore, ClearEmptiesMemoryAndFile) {
  test_support::TempDir dir;
  auto store = openStore(dir.path());
  runUntilDone(store->write("a", 1));
  runUntilDone(store->write("b", 2));
  runUntilDone(store->clear());
  EXPECT_TRUE(store->keys().empty());
  // Clearing truncates the file to zero bytes; the next write starts a new file that reopens with
  // one key.
  EXPECT_EQ(fs::file_size(boxPath(dir.path())), 0u);
  runUntilDone(store->write("c", 3));
  closeStore(store);
  auto again = openStore(dir.path());
  EXPECT_EQ(again->keys().size(), 1u);
  closeStore(again);
}

TEST(StateStore, AValueWithoutPlainFormIsKeptButCannotBeRead) {
  test_support::TempDir dir;
  Bytes file;
  // A map keyed by an integer has no JSON object form; it is appended straight into the file with
  // BoxFile::appendFrame.
  const BoxValue intKeyed = BoxValue::map({{BoxValue::integer(1), BoxValue::text("x")}});
  BoxFile::appendFrame(file, BoxKey::text("odd"), &intKeyed);
  const Json plain = 1;
  BoxFile::appendFrame(file, BoxKey::text("fine"), &plain);
  fs::create_directories(dir.path());
  writeBytes(boxPath(dir.path()), file);
  auto store = openStore(dir.path());
  // Only that key's read throws StateError; the store opens and other keys read normally.
  EXPECT_THROW(store->read("odd"), foundation::StateError);
  EXPECT_EQ(store->read("fine"), Json(1));
  runUntilDone(store->write("odd", Json::object()));  // the next save replaces it
  EXPECT_EQ(store->read("odd"), Json::object());
  closeStore(store);
}

}  // namespace
}  // namespace corvane
