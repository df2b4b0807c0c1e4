#pragma once

#include <map>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "foundation/json/json.h"
#include "foundation/stream/stream.h"

namespace corvane {

// A row of a backend table: column name -> value in the backend's JSON form.
using RemoteRow = foundation::Json;
using RemoteRows = std::vector<RemoteRow>;
// Equality filters, column name -> value.
using RemoteFilters = std::map<std::string, foundation::Json>;

// The narrow client of the backend's tables. UI thread only. Catches nothing:
// failures reach the caller as thrown errors or as error events of the stream.
class RemoteSyncClient {
 public:
  virtual ~RemoteSyncClient() = default;

  // Rows matching every filter, at most `limit`, in the backend's order.
  virtual QCoro::Task<RemoteRows> fetch(std::string table, RemoteFilters filters, int limit) = 0;
  // Inserts the row, or merges it into the row with the same `onConflict` value.
  virtual QCoro::Task<void> upsert(std::string table, RemoteRow row, std::string onConflict) = 0;
  // The whole current set of matching rows at the start and after every change
  // that alters it. Exactly one filter entry. Starts on listen, ends on cancel.
  virtual foundation::Stream<RemoteRows> watch(std::string table, RemoteFilters filters,
                                               std::string primaryKey) = 0;
};

}  // namespace corvane
