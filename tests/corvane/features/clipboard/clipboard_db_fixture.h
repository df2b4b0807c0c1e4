#pragma once

#include <memory>
#include <string>
#include <vector>

#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/clipboard/data/datasources/drift_clipboard_local_data_source.h"
#include "foundation/async/clock.h"
#include "foundation/async/event_loop.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace clipboard_test {

// A clipboard database in a fresh folder with a clock the test moves.
struct DbFixture {
  test_support::TempDir dir;
  std::shared_ptr<foundation::FakeClock> clock =
      std::make_shared<foundation::FakeClock>(foundation::DateTime::utc(2025, 3, 1, 12));
  std::shared_ptr<corvane::ClipboardDatabase> db =
      std::make_shared<corvane::ClipboardDatabase>([p = dir.path()]() { return p; }, clock);
  std::shared_ptr<corvane::DriftClipboardLocalDataSource> source =
      std::make_shared<corvane::DriftClipboardLocalDataSource>(db);

  std::string file() const { return dir.file("clipboard_db.sqlite"); }

  // Everything queued on the worker so far has run and its results have arrived.
  void settle() {
    foundation::runUntilDone(db->getCountNonDeleted());
    foundation::flushEvents();
  }
};

// An item created `minute` minutes after the fixture's start.
inline corvane::ClipboardItemModel item(const std::string& id, int minute,
                                        const std::string& hash = {}) {
  corvane::ClipboardItemModel m;
  m.id = id;
  m.content = "content of " + id;
  m.contentHash = hash.empty() ? "hash-" + id : hash;
  m.userId = "anonymous";
  m.type = corvane::ClipboardItemTypeModel::text;
  m.createdAt = foundation::DateTime::utc(2025, 3, 1, 12).add(std::chrono::minutes(minute));
  m.updatedAt = m.createdAt;
  m.syncStatus = corvane::SyncStatusModel::pending;
  return m;
}

inline std::vector<std::string> ids(const std::vector<corvane::ClipboardItemModel>& models) {
  std::vector<std::string> out;
  for (const auto& m : models) out.push_back(m.id);
  return out;
}

}  // namespace clipboard_test
