#pragma once

#include <memory>
#include <string>

#include "foundation/stream/stream.h"
#include "sdk/backend/realtime_client.h"
#include "sdk/backend/rest_client.h"

namespace sdk::backend {

// The rows of a table whose column equals a value, kept current: on listen the channel is
// joined and the rows selected at the same time; every change, and every re-select after a
// rejoin, emits the whole current list. INSERT and UPDATE replace the row with the same
// primary key (or append), DELETE removes it (and emits only when one went). Changes that
// arrive while a select is outstanding are applied again, in order, on top of its answer,
// which may predate them. Rows whose column differs from the value are dropped. Failures are
// error events; the stream goes on. UI thread only.
foundation::Stream<Rows> watchTable(std::shared_ptr<RestClient> rest,
                                    std::shared_ptr<RealtimeClient> realtime, std::string table,
                                    std::string column, foundation::Json value,
                                    std::string primaryKey);

// A change's record with text values of int, float and bool columns turned into numbers and
// booleans, by the change's column types.
foundation::Json convertRecord(const foundation::Json& record, const foundation::Json& columns);

}  // namespace sdk::backend
