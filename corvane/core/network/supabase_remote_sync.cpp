/*
 * Adapts the backend client's REST calls and change watches to RemoteSyncClient. fetch and upsert
 * pass their arguments straight through. watch narrows the filter map to its single column/value
 * pair and drops repeated identical row sets.
 */
#include "corvane/core/network/supabase_remote_sync.h"

#include "sdk/backend/backend_errors.h"

namespace corvane {

QCoro::Task<RemoteRows> SupabaseRemoteSync::fetch(std::string table, RemoteFilters filters,
                                                  int limit) {
  // Copies the ordered map's pairs into the client's own filter type.
  sdk::backend::EqualityFilters equalities(filters.begin(), filters.end());
  auto select = client_->rest().select(std::move(table), std::move(equalities), limit);
  co_return co_await std::move(select);
}

QCoro::Task<void> SupabaseRemoteSync::upsert(std::string table, RemoteRow row,
                                             std::string onConflict) {
  auto write = client_->rest().upsert(std::move(table), std::move(row), std::move(onConflict));
  co_await std::move(write);
}

foundation::Stream<RemoteRows> SupabaseRemoteSync::watch(std::string table, RemoteFilters filters,
                                                         std::string primaryKey) {
  // Returns a stream that carries the error as its event instead of throwing here. For example, an
  // empty map gives "...not 0".
  if (filters.size() != 1) {
    const std::string message =
        "A watch takes exactly one filter entry, not " + std::to_string(filters.size());
    return foundation::Stream<RemoteRows>::error(
        std::make_exception_ptr(sdk::backend::BackendException(message)));
  }
  const auto& [column, value] = *filters.begin();
  // An unchanged set of rows is not delivered twice.
  return client_->watch(std::move(table), column, value, std::move(primaryKey))
      .distinct([](const RemoteRows& a, const RemoteRows& b) {
        // Rows are compared by serialised JSON text. The same rows in a different order therefore
        // count as a change and are delivered.
        return foundation::Json(a).dump() == foundation::Json(b).dump();
      });
}

}  // namespace corvane
