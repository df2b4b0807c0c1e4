#pragma once

#include <exception>

#include "foundation/errors/stack_trace.h"

namespace corvane {

// The handler start-up installs for errors the UI toolkit reports: logs the error with its stack
// trace (no logger name) and hands both straight to the crash-report client, not through
// Observability, which has no service yet when the handler is installed.
void handleFrameworkError(std::exception_ptr error, const foundation::StackTrace& stackTrace);

}  // namespace corvane
