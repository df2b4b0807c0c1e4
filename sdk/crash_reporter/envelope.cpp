#include "sdk/crash_reporter/envelope.h"

namespace sdk {

using foundation::Json;

namespace {
// Error texts come from anywhere; bytes that are not UTF-8 must not stop the report.
std::string dump(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace

QByteArray encodeEnvelope(const CrashEvent& event, const std::string& dsn,
                          const foundation::DateTime& sentAt) {
  const std::string payload = dump(toJson(event));
  Json header = Json::object();
  header["event_id"] = event.eventId;
  header["sent_at"] = sentAt.toUtc().toIso8601String();
  header["dsn"] = dsn;
  Json item = Json::object();
  item["type"] = "event";
  item["length"] = payload.size();
  const std::string text = dump(header) + "\n" + dump(item) + "\n" + payload;
  return QByteArray::fromStdString(text);
}

}  // namespace sdk
