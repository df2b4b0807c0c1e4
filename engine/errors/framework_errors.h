#pragma once

#include <exception>
#include <functional>
#include <string>

#include "foundation/errors/stack_trace.h"
#include "foundation/export.h"

namespace engine {

// Errors the UI raises while it builds views or runs frame callbacks. Until
// the application installs a handler they go the uncaught-error way.
using FrameworkErrorHandler =
    std::function<void(std::exception_ptr, const foundation::StackTrace&)>;
TARVOLT_ENGINE_EXPORT void setFrameworkErrorHandler(FrameworkErrorHandler handler);
TARVOLT_ENGINE_EXPORT void reportFrameworkError(std::exception_ptr error, const std::string& what,
                                                const std::string& loggerName);

}  // namespace engine
