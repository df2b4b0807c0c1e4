#pragma once

#include <string>

namespace corvane {

// Why an item was deleted without the user asking.
enum class DeletionReason { retention, manualCleanup };

std::string deletionReasonValue(DeletionReason reason);  // "manual_cleanup"
std::string toString(DeletionReason reason);             // "DeletionReason.manualCleanup"

}  // namespace corvane
