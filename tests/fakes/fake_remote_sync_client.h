/*
 * Keeps backend tables in memory: fetch filters a table's rows by exact column equality up to a
 * limit, upsert merges into the first row that matches on the conflict column or appends, and
 * watch gives a stream fed by one controller per table. Each call is logged before the scripted
 * error is checked, so failed calls still appear. Listener counts live in a shared map that each
 * watch subscription holds and updates when it is listened to and cancelled.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvane/core/errors/exceptions.h"
#include "corvane/core/network/remote_sync_client.h"
#include "foundation/stream/stream_controller.h"

namespace test_fakes {

// Backend tables kept in memory. Rows, failures and the realtime stream are
// scripted; every call is recorded.
class FakeRemoteSyncClient : public corvane::RemoteSyncClient {
 public:
  struct FetchCall {
    std::string table;
    corvane::RemoteFilters filters;
    int limit;
  };
  struct UpsertCall {
    std::string table;
    corvane::RemoteRow row;
    std::string onConflict;
  };
  struct WatchCall {
    std::string table;
    corvane::RemoteFilters filters;
    std::string primaryKey;
  };

  // table -> rows, in the backend's order.
  std::map<std::string, corvane::RemoteRows> tables;
  // When set, every fetch throws NetworkException with this text after the call is recorded and
  // beforeFetch has run.
  std::optional<std::string> fetchError;
  std::optional<std::string> upsertError;
  std::vector<FetchCall> fetches;
  std::vector<UpsertCall> upserts;
  std::vector<WatchCall> watches;
  // Runs inside fetch before it answers (to hold a request in flight).
  std::function<QCoro::Task<void>(const corvane::RemoteFilters&)> beforeFetch;
  // Called as an upsert arrives, before it is answered.
  std::function<void()> onUpsert;

  // Counts fetches and upserts only; watches are not included.
  int requests() const { return static_cast<int>(fetches.size() + upserts.size()); }

  // Pushes one realtime event (the whole list of matching rows) to the
  // listeners of the newest watch of the table.
  void pushRows(const std::string& table, const corvane::RemoteRows& rows) {
    // Every watch of a table listens to this same controller, so every current listener of that
    // table gets the event.
    controller(table).add(rows);
  }
  void pushError(const std::string& table, const std::string& message) {
    controller(table).addError(std::make_exception_ptr(std::runtime_error(message)));
  }
  bool isWatched(const std::string& table) const {
    auto it = realtime_.find(table);
    // A table never watched or pushed to has no controller and answers false.
    return it != realtime_.end() && it->second->hasListener();
  }
  // How many listeners the table's watches have now.
  int watchListeners(const std::string& table) const {
    auto it = listeners_->find(table);
    return it == listeners_->end() ? 0 : it->second;
  }

  QCoro::Task<corvane::RemoteRows> fetch(std::string table, corvane::RemoteFilters filters,
                                         int limit) override {
    // Recorded before beforeFetch, so a test holding the request in flight can already see it.
    fetches.push_back({table, filters, limit});
    if (beforeFetch) {
      auto wait = beforeFetch(filters);
      co_await std::move(wait);
    }
    if (fetchError) throw corvane::NetworkException(*fetchError);
    corvane::RemoteRows out;
    // An unknown table name is created empty here, so fetch returns no rows rather than failing.
    for (const auto& row : tables[table]) {
      bool match = true;
      for (const auto& [column, value] : filters) {
        // A row lacking a filtered column never matches; filters {user: "u1"} with limit 1 over
        // rows u2, u1, u1 return only the second row.
        if (!row.contains(column) || row.at(column) != value) match = false;
      }
      // A limit of 0 or less returns nothing.
      if (match && static_cast<int>(out.size()) < limit) out.push_back(row);
    }
    co_return out;
  }

  QCoro::Task<void> upsert(std::string table, corvane::RemoteRow row,
                           std::string onConflict) override {
    upserts.push_back({table, row, onConflict});
    // onUpsert runs even when upsertError then makes the call throw.
    if (onUpsert) onUpsert();
    if (upsertError) throw corvane::NetworkException(*upsertError);
    auto& rows = tables[table];
    for (auto& existing : rows) {
      // Expects the incoming row to hold the onConflict column; only the first matching row is
      // updated.
      if (existing.contains(onConflict) && existing.at(onConflict) == row.at(onConflict)) {
        // Only the incoming keys are overwritten; other columns of the existing row stay as they
        // were.
        for (auto& [key, value] : row.items()) existing[key] = value;
        co_return;
      }
    }
    rows.push_back(row);
    co_return;
  }

  foundation::Stream<corvane::RemoteRows> watch(std::string table, corvane::RemoteFilters filters,
                                                std::string primaryKey) override {
    watches.push_back({table, filters, primaryKey});
    auto source = controller(table).stream();
    // Copying the shared pointer keeps the count map alive for as long as a subscription exists.
    auto counts = listeners_;
    return foundation::Stream<corvane::RemoteRows>(
        [source, counts, table](foundation::Observer<corvane::RemoteRows> observer) {
          // Counts at listen time, not at watch time, so one stream listened to twice counts two.
          ++(*counts)[table];
          auto inner =
              std::make_shared<foundation::Subscription>(source.listen(std::move(observer)));
          // Cancelling the returned subscription cancels the inner one and lowers the table's
          // count.
          return foundation::Subscription([inner, counts, table]() {
            inner->cancel();
            --(*counts)[table];
          });
        });
  }

 private:
  // Created on first use by a push, an error, a watch or isWatched's caller path.
  foundation::StreamController<corvane::RemoteRows>& controller(const std::string& table) {
    auto& c = realtime_[table];
    if (!c) c = std::make_unique<foundation::StreamController<corvane::RemoteRows>>();
    return *c;
  }
  std::map<std::string, std::unique_ptr<foundation::StreamController<corvane::RemoteRows>>>
      realtime_;
  std::shared_ptr<std::map<std::string, int>> listeners_ =
      std::make_shared<std::map<std::string, int>>();
};

}  // namespace test_fakes
