#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "foundation/json/json.h"
#include "sdk/backend/backend_config.h"

namespace sdk::backend {

using Rows = std::vector<foundation::Json>;
using EqualityFilters = std::vector<std::pair<std::string, foundation::Json>>;

// The text a filter value takes on the wire and in comparisons: texts as they are, other
// values in their JSON form. Throws BackendException for null (a filter with no value).
std::string filterValueText(const std::string& column, const foundation::Json& value);

// The backend's REST tables. UI thread only; failures are thrown as BackendException.
class RestClient {
 public:
  // bearer: the current access token, or the publishable key with no session.
  RestClient(bool enabled, BackendEndpoint endpoint, std::shared_ptr<BackendHttp> http,
             std::function<std::string()> bearer);

  // GET /rest/v1/<table>?select=*&<col>=eq.<value>…&limit=<n>; every row must be an object.
  QCoro::Task<Rows> select(std::string table, EqualityFilters filters,
                           std::optional<int> limit = std::nullopt);
  // POST /rest/v1/<table>?on_conflict=<col>, merging duplicates.
  QCoro::Task<void> upsert(std::string table, foundation::Json row, std::string onConflict);

 private:
  bool enabled_;
  BackendEndpoint endpoint_;
  std::shared_ptr<BackendHttp> http_;
  std::function<std::string()> bearer_;
};

}  // namespace sdk::backend
