#pragma once

#include <string>

#include "foundation/export.h"

namespace foundation {

// The link without its user information ("user:password@"), query and fragment, which may
// carry passwords, sign-in codes or tokens: the form every log line and error text uses.
TARVOLT_ENGINE_EXPORT std::string redactedLink(const std::string& link);

}  // namespace foundation
