/*
 * Keeps a live list, as a Stream of Rows, of the rows of one table whose column equals one value.
 * watchTable subscribes a realtime channel with the same eq filter and starts a select at once.
 * Each stream subscription gets a shared WatchState that holds the rows, applies realtime changes
 * to them and emits the whole list after each change or fetch. Changes that arrive while a select
 * is outstanding are replayed on its answer. A rejoin starts a fresh select, because changes may
 * have been missed while the channel was down.
 */
#include "sdk/backend/table_watch.h"

#include <QString>
#include <algorithm>

#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"

namespace sdk::backend {

using foundation::Json;

namespace {

const foundation::Log kLog("backend", "TableWatch");

bool isIntegerType(const std::string& t) {
  return t == "int2" || t == "int4" || t == "int8" || t == "smallint" || t == "integer" ||
         t == "bigint";
}
bool isRealType(const std::string& t) {
  return t == "float4" || t == "float8" || t == "numeric" || t == "real" || t == "double precision";
}
bool isBoolType(const std::string& t) { return t == "bool" || t == "boolean"; }

// Text values are converted by the column's type, so "42" of type int4 becomes 42 and "t" of type
// bool becomes true. Text that does not parse, non-text values and other types are returned
// unchanged.
Json convertValue(const Json& value, const std::string& type) {
  if (!value.is_string()) return value;
  const QString text = QString::fromStdString(value.get<std::string>());
  bool ok = false;
  if (isIntegerType(type)) {
    const qlonglong n = text.toLongLong(&ok);
    if (ok) return Json(static_cast<std::int64_t>(n));
  } else if (isRealType(type)) {
    const double d = text.toDouble(&ok);
    if (ok) return Json(d);
  } else if (isBoolType(type)) {
    if (text == "true" || text == "t") return Json(true);
    if (text == "false" || text == "f") return Json(false);
  }
  return value;
}

// The text a cell is compared by; a missing or null cell matches nothing.
std::optional<std::string> cellText(const Json& row, const std::string& column) {
  auto it = row.find(column);
  if (it == row.end() || it->is_null()) return std::nullopt;
  // Text compares as itself and other values by their JSON dump, as in filterValueText, so the
  // number 7 and the text "7" both give "7".
  return it->is_string() ? it->get<std::string>() : it->dump();
}

struct WatchState {
  std::shared_ptr<RestClient> rest;
  std::shared_ptr<RealtimeClient> realtime;
  std::string table, column, valueText, primaryKey;
  foundation::Observer<Rows> out;
  Rows rows;
  int channel = -1;
  bool cancelled = false;
  bool subscribedOnce = false;
  // Each fetchRows takes the next generation, and an answer from an older fetch is dropped.
  std::uint64_t fetchGeneration = 0;
  // Changes received while a select is outstanding: its answer may predate
  // them, so they are applied again on top of it, in order.
  bool fetching = false;
  std::vector<Json> changesDuringFetch;

  // A row whose column is missing or null never matches, since nullopt equals no valueText.
  bool matches(const Json& row) const { return cellText(row, column) == valueText; }

  void emit() {
    if (!cancelled && out.onData) out.onData(rows);
  }
  void error(std::exception_ptr e) {
    if (!cancelled) foundation::detail::deliverError(out.onError, e);
  }

  std::vector<Json>::iterator find(const Json& key) {
    const auto wanted = cellText(key, primaryKey);
    return std::find_if(rows.begin(), rows.end(), [&](const Json& row) {
      // A record with no primary key cell finds nothing, so it is appended rather than replacing a
      // row.
      return wanted && cellText(row, primaryKey) == wanted;
    });
  }

  // A realtime change: applied at once, and kept for the answer of a select
  // that is still outstanding.
  void receive(const Json& data) {
    if (fetching) changesDuringFetch.push_back(data);
    // Applied even during a fetch so the list stays current. The select's answer later replaces
    // the rows and replays the kept changes.
    if (apply(data)) emit();
  }

  // Whether the rows changed. An INSERT of a key already there replaces it
  // (a change applied again over a select that already saw it).
  bool apply(const Json& data) {
    if (!data.is_object()) return false;
    const std::string type = data.value("type", "");
    const Json columns = data.value("columns", Json::array());
    if (type == "INSERT" || type == "UPDATE") {
      const Json record = convertRecord(data.value("record", Json::object()), columns);
      if (!matches(record)) return false;  // another user's row: the server filter is not trusted
      auto it = find(record);
      if (it != rows.end()) {
        *it = record;
      } else {
        rows.push_back(record);
      }
      return true;
    }
    if (type == "DELETE") {
      const Json old = convertRecord(data.value("old_record", Json::object()), columns);
      // A DELETE whose old record lacks the filter column is still applied by key. One that shows
      // a different value is ignored.
      if (old.contains(column) && !matches(old)) return false;
      auto it = find(old);
      // Deleting a key that is not present changes nothing, so nothing is emitted.
      if (it == rows.end()) return false;
      rows.erase(it);
      return true;
    }
    return false;
  }
};

QCoro::Task<void> fetchRows(std::shared_ptr<WatchState> state) {
  const std::uint64_t generation = ++state->fetchGeneration;
  state->fetching = true;
  // Changes from before this select are in its answer or already applied.
  state->changesDuringFetch.clear();
  try {
    auto select = state->rest->select(state->table, {{state->column, state->valueText}});
    Rows fetched = co_await std::move(select);
    // A cancelled watch, or a newer fetch started meanwhile by a rejoin, discards this answer and
    // leaves the change buffer to the newer fetch.
    if (state->cancelled || generation != state->fetchGeneration) co_return;
    Rows kept;
    for (Json& row : fetched)
      if (state->matches(row)) kept.push_back(std::move(row));
    state->rows = std::move(kept);
    // Replayed in arrival order: an INSERT the select already saw replaces its row, and a DELETE
    // of a row it returned removes it again.
    for (const Json& change : std::exchange(state->changesDuringFetch, {})) state->apply(change);
    state->fetching = false;
    state->emit();
  } catch (...) {
    // Only the newest fetch resets the buffer. A stale failure leaves the newer fetch's state
    // alone but is still reported.
    if (generation == state->fetchGeneration) {
      state->fetching = false;
      state->changesDuringFetch.clear();
    }
    state->error(std::current_exception());
  }
}

}  // namespace

Json convertRecord(const Json& record, const Json& columns) {
  if (!record.is_object() || !columns.is_array()) return record;
  Json out = record;
  for (const Json& column : columns) {
    if (!column.is_object()) continue;
    const std::string name = column.value("name", "");
    // Only columns present in the record are converted; listed columns without a value are not
    // added.
    if (out.contains(name)) out[name] = convertValue(out[name], column.value("type", ""));
  }
  return out;
}

foundation::Stream<Rows> watchTable(std::shared_ptr<RestClient> rest,
                                    std::shared_ptr<RealtimeClient> realtime, std::string table,
                                    std::string column, Json value, std::string primaryKey) {
  // Each subscription to the stream builds its own state, channel and select from copies of the
  // arguments, so the stream can be subscribed more than once.
  return foundation::Stream<Rows>([=](foundation::Observer<Rows> out) {
    auto state = std::make_shared<WatchState>();
    state->rest = rest;
    state->realtime = realtime;
    state->table = table;
    state->column = column;
    state->primaryKey = primaryKey;
    state->out = std::move(out);
    try {
      state->valueText = filterValueText(column, value);
    } catch (...) {
      auto error = std::current_exception();
      // The error is posted rather than delivered at once, so the observer hears it only after
      // subscribing has returned its Subscription.
      foundation::post([state, error]() { state->error(error); });
      return foundation::Subscription([state]() { state->cancelled = true; });
    }
    // The handlers hold the state weakly, while the Subscription and any running fetch hold it
    // strongly. Once those are gone, the handlers become no-ops.
    std::weak_ptr<WatchState> weak = state;
    RealtimeChannelHandler handler;
    handler.onSubscribed = [weak]() {
      auto s = weak.lock();
      if (!s) return;
      // The first join runs beside the first select; a rejoin may have missed changes.
      if (std::exchange(s->subscribedOnce, true))
        foundation::detach(fetchRows(s), "Re-reading rows after a rejoin", "TableWatch");
    };
    handler.onChange = [weak](const Json& data) {
      auto s = weak.lock();
      if (!s) return;
      // Exceptions from applying a change, such as JSON type errors, go to the observer instead of
      // back into the realtime client.
      try {
        s->receive(data);
      } catch (...) {
        s->error(std::current_exception());
      }
    };
    handler.onError = [weak](std::exception_ptr e) {
      if (auto s = weak.lock()) s->error(e);
    };
    // The realtime filter uses the same valueText as the select: column user_id with value 7 gives
    // "user_id=eq.7".
    state->channel = realtime->subscribe(table, column + "=eq." + state->valueText, handler);
    foundation::detach(fetchRows(state), "Reading rows to watch", "TableWatch");
    // Cancelling stops all emits and leaves the channel. A select still outstanding finishes, sees
    // cancelled and drops its answer.
    return foundation::Subscription([state]() {
      state->cancelled = true;
      state->realtime->unsubscribe(state->channel);
    });
  });
}

}  // namespace sdk::backend
