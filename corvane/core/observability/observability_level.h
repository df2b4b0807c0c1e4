#pragma once

#include <string>

namespace corvane {

// Breadcrumb levels, ranked like the crash reporter's own.
enum class ObservabilityLevel { debug, info, warning, error, fatal };

std::string observabilityLevelName(ObservabilityLevel level);  // "info"
std::string toString(ObservabilityLevel level);                // "ObservabilityLevel.info"

}  // namespace corvane
