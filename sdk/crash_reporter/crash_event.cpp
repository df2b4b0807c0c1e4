/*
 * Turns a CrashEvent and its parts into the service's JSON. Optional fields are written only when
 * set, so an absent value leaves its key out instead of writing null. Levels become their
 * lower-case names, and each exception's frames are reversed so that the outermost call comes
 * first.
 */
#include "sdk/crash_reporter/crash_event.h"

#include <cstdio>

namespace sdk {

using foundation::Json;

// The switch names every enumerator. The last return is reached only for a value outside the enum,
// such as one cast from an int, and such a value is reported as "error".
std::string crashLevelName(CrashLevel level) {
  switch (level) {
    case CrashLevel::debug:
      return "debug";
    case CrashLevel::info:
      return "info";
    case CrashLevel::warning:
      return "warning";
    case CrashLevel::error:
      return "error";
    case CrashLevel::fatal:
      return "fatal";
  }
  return "error";
}

namespace {

std::string isoTime(const foundation::DateTime& time) { return time.toUtc().toIso8601String(); }

// A user with no fields set still gives {}; toJson decides whether the key appears at all, from
// the optional.
Json userJson(const CrashUser& user) {
  Json out = Json::object();
  if (user.id) out["id"] = *user.id;
  if (user.email) out["email"] = *user.email;
  if (user.ipAddress) out["ip_address"] = *user.ipAddress;
  return out;
}

Json breadcrumbJson(const CrashBreadcrumb& crumb) {
  Json out = Json::object();
  if (crumb.timestamp) out["timestamp"] = isoTime(*crumb.timestamp);
  out["message"] = crumb.message;
  if (crumb.category) out["category"] = *crumb.category;
  out["level"] = crashLevelName(crumb.level);
  if (crumb.data) out["data"] = *crumb.data;
  return out;
}

Json requestJson(const CrashRequest& request) {
  Json out = Json::object();
  if (request.method) out["method"] = *request.method;
  if (request.url) out["url"] = *request.url;
  if (request.headers) {
    Json headers = Json::object();
    // The headers come from a std::map, so they are written in name order and no name can appear
    // twice.
    for (const auto& [name, value] : *request.headers) headers[name] = value;
    out["headers"] = headers;
  }
  return out;
}

Json exceptionJson(const CrashException& exception) {
  Json frames = Json::array();
  const auto& recorded = exception.stackTrace.frames();
  // The service wants the oldest call first.
  for (auto it = recorded.rbegin(); it != recorded.rend(); ++it) {
    Json frame = Json::object();
    frame["function"] = it->function;
    // Frame fields that are unknown are left out: an empty file, a line of 0 or less, or an
    // address of 0.
    if (!it->file.empty()) frame["filename"] = it->file;
    if (it->line > 0) frame["lineno"] = it->line;
    if (it->address != 0) {
      char address[32];
      // The address is written as lower-case hex with a 0x prefix, so 4096 gives "0x1000". The
      // largest 64-bit value needs 18 characters plus the terminator, which fits in the 32-byte
      // buffer.
      std::snprintf(address, sizeof address, "0x%llx",
                    static_cast<unsigned long long>(it->address));
      frame["instruction_addr"] = address;
    }
    frames.push_back(std::move(frame));
  }
  Json out = Json::object();
  out["type"] = exception.type;
  out["value"] = exception.value;
  out["stacktrace"] = Json{{"frames", std::move(frames)}};
  return out;
}

}  // namespace

// Event id, timestamp, platform, level, release and environment are always written. Contexts,
// breadcrumbs and exceptions appear only when non-empty, and the two lists are wrapped as
// {"values": [...]}.
Json toJson(const CrashEvent& event) {
  Json out = Json::object();
  out["event_id"] = event.eventId;
  out["timestamp"] = isoTime(event.timestamp);
  out["platform"] = "native";
  out["level"] = crashLevelName(event.level);
  out["release"] = event.release;
  out["environment"] = event.environment;
  if (event.user) out["user"] = userJson(*event.user);
  if (!event.contexts.empty()) out["contexts"] = event.contexts;
  if (!event.breadcrumbs.empty()) {
    Json values = Json::array();
    for (const auto& crumb : event.breadcrumbs) values.push_back(breadcrumbJson(crumb));
    out["breadcrumbs"] = Json{{"values", std::move(values)}};
  }
  if (event.request) out["request"] = requestJson(*event.request);
  if (!event.exceptions.empty()) {
    Json values = Json::array();
    for (const auto& exception : event.exceptions) values.push_back(exceptionJson(exception));
    out["exception"] = Json{{"values", std::move(values)}};
  }
  return out;
}

}  // namespace sdk
