/*
 * Reads and writes backend tables over REST. select builds a query of column=eq.value filters and
 * requires the answer to be a JSON array of objects; upsert posts one row that merges on conflict.
 * Both throw BackendDisabledException when the client is disabled, and BackendException carrying
 * the status when the request fails. They fetch the bearer token from the callback on each call.
 */
#include "sdk/backend/rest_client.h"

#include "sdk/backend/backend_errors.h"

namespace sdk::backend {

using foundation::Json;

std::string filterValueText(const std::string& column, const Json& value) {
  // Null is refused because no eq filter can express it. Strings pass as they are and other values
  // in JSON form, so 42 becomes "42" and true becomes "true".
  if (value.is_null()) throw BackendException("The filter on " + column + " has no value");
  return value.is_string() ? value.get<std::string>() : value.dump();
}

RestClient::RestClient(bool enabled, BackendEndpoint endpoint, std::shared_ptr<BackendHttp> http,
                       std::function<std::string()> bearer)
    : enabled_(enabled),
      endpoint_(std::move(endpoint)),
      http_(std::move(http)),
      bearer_(std::move(bearer)) {}

QCoro::Task<Rows> RestClient::select(std::string table, EqualityFilters filters,
                                     std::optional<int> limit) {
  if (!enabled_) throw BackendDisabledException();
  std::string query = "select=*";
  for (const auto& [column, value] : filters)
    query +=
        "&" + encodeComponent(column) + "=eq." + encodeComponent(filterValueText(column, value));
  if (limit) query += "&limit=" + std::to_string(*limit);
  auto get = http_->get(endpoint_.at("/rest/v1/" + encodeComponent(table), query),
                        endpoint_.headers(bearer_()));
  const BackendReply reply = co_await std::move(get);
  if (!reply.ok())
    throw BackendException("Reading " + table + " failed: " + reply.describe(), reply.status);
  const Json rows = reply.json();
  // Any answer other than a JSON array is an error rather than an empty result. This includes an
  // unparsable body, which json() turns into null.
  if (!rows.is_array()) throw BackendException("Reading " + table + " gave no list of rows");
  Rows out;
  for (const Json& row : rows) {
    if (!row.is_object())
      throw BackendException("Reading " + table + " gave a row that is no object");
    out.push_back(row);
  }
  co_return out;
}

QCoro::Task<void> RestClient::upsert(std::string table, Json row, std::string onConflict) {
  if (!enabled_) throw BackendDisabledException();
  if (!row.is_object()) throw BackendException("A row of " + table + " must be an object");
  Headers headers = endpoint_.headers(bearer_());
  // merge-duplicates updates the row that clashes on on_conflict instead of failing.
  // return=minimal asks for no body; only the status is checked.
  headers.emplace_back("Prefer", "resolution=merge-duplicates,return=minimal");
  auto post = http_->post(endpoint_.at("/rest/v1/" + encodeComponent(table),
                                       "on_conflict=" + encodeComponent(onConflict)),
                          std::move(headers), QByteArray::fromStdString(row.dump()));
  const BackendReply reply = co_await std::move(post);
  if (!reply.ok())
    throw BackendException("Writing " + table + " failed: " + reply.describe(), reply.status);
}

}  // namespace sdk::backend
