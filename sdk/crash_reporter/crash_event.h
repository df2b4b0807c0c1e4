#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/errors/stack_trace.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace sdk {

// Values: any thread (the uncaught-error path builds them on the failing one).

// The crash-report service's event levels, lowest first.
enum class CrashLevel { debug, info, warning, error, fatal };
std::string crashLevelName(CrashLevel level);  // "error"

struct CrashUser {
  std::optional<std::string> id;
  std::optional<std::string> email;
  std::optional<std::string> ipAddress;  // "{{auto}}": the service fills in the sender's address
};

struct CrashBreadcrumb {
  std::string message;
  std::optional<std::string> category;
  CrashLevel level = CrashLevel::info;
  std::optional<foundation::Json> data;           // an object
  std::optional<foundation::DateTime> timestamp;  // now, when added without one
};

// The request an event is about, when it has one.
struct CrashRequest {
  std::optional<std::string> method;
  std::optional<std::string> url;
  std::optional<std::map<std::string, std::string>> headers;
};

struct CrashException {
  std::string type;
  std::string value;
  foundation::StackTrace stackTrace;  // innermost call first, as recorded
};

// One report, as the before-send hook sees it and as it is sent.
struct CrashEvent {
  std::string eventId;  // 32 lower-case hex digits
  foundation::DateTime timestamp;
  CrashLevel level = CrashLevel::error;
  std::string release;
  std::string environment;
  std::optional<CrashUser> user;
  foundation::Json contexts = foundation::Json::object();  // key: object
  std::vector<CrashBreadcrumb> breadcrumbs;
  std::optional<CrashRequest> request;
  std::vector<CrashException> exceptions;
};

// The event in the service's JSON form.
foundation::Json toJson(const CrashEvent& event);

}  // namespace sdk
