/*
 * Gives a benchmark a filled history database on disk: the constructor opens the database in its
 * own temporary folder, stacks the data source, store and outbox on that one database, then blocks
 * until every item is written. dir is declared first, so the folder exists before the database is
 * opened in it.
 */
#pragma once

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/clipboard/data/datasources/drift_clipboard_local_data_source.h"
#include "corvane/features/clipboard/data/datasources/drift_clipboard_outbox_local_data_source.h"
#include "corvane/features/clipboard/data/repositories/local_clipboard_outbox_impl.h"
#include "corvane/features/clipboard/data/repositories/local_clipboard_store_impl.h"
#include "foundation/async/event_loop.h"

namespace bench {

// A history database in a folder of its own with the store and the outbox over it, filled
// in one transaction with `count` items from `make`, one second apart from `start`.
struct HistoryDatabase {
  using MakeItem = std::function<corvane::ClipboardItem(int, foundation::DateTime)>;

  QTemporaryDir dir;
  std::shared_ptr<corvane::ClipboardDatabase> db;
  std::shared_ptr<corvane::DriftClipboardLocalDataSource> source;
  std::shared_ptr<corvane::LocalClipboardStoreImpl> store;
  std::shared_ptr<corvane::LocalClipboardOutboxImpl> outbox;

  HistoryDatabase(int count, foundation::DateTime start, const MakeItem& make) {
    using namespace corvane;
    // The database asks a callable for its folder; the path string is captured by value, so the
    // callable keeps its own copy rather than the temporary from toStdString.
    db = std::make_shared<ClipboardDatabase>([p = dir.path().toStdString()]() { return p; });
    source = std::make_shared<DriftClipboardLocalDataSource>(db);
    store = std::make_shared<LocalClipboardStoreImpl>(source);
    outbox = std::make_shared<LocalClipboardOutboxImpl>(
        std::make_shared<DriftClipboardOutboxLocalDataSource>(db));
    std::vector<ClipboardItemModel> models;
    models.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      models.push_back(ClipboardItemModel::fromEntity(make(i, start.add(std::chrono::seconds(i)))));
    foundation::runUntilDone(db->itemTransaction([models](platform::sqlite::Connection& c) {
      for (const auto& m : models)
        ClipboardDatabase::upsertItemOn(c, ClipboardDatabase::modelToCompanion(m));
    }));
  }
};

}  // namespace bench
