#pragma once

#include <QByteArray>
#include <string>

#include "foundation/time/date_time.h"
#include "sdk/crash_reporter/crash_event.h"

namespace sdk {

// The service's envelope: a header line (event id, send time, DSN), an item header line (type
// and payload length in bytes), then the event's JSON. Any thread.
QByteArray encodeEnvelope(const CrashEvent& event, const std::string& dsn,
                          const foundation::DateTime& sentAt);

}  // namespace sdk
