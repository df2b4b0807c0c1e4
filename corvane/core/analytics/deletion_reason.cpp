/*
 * Gives the wire value and the debug name of each deletion reason; any value other than
 * manualCleanup falls back to retention in both.
 */
#include "corvane/core/analytics/deletion_reason.h"

namespace corvane {

std::string deletionReasonValue(DeletionReason reason) {
  switch (reason) {
    case DeletionReason::retention:
      return "retention";
    case DeletionReason::manualCleanup:
      return "manual_cleanup";
  }
  return "retention";
}

std::string toString(DeletionReason reason) {
  return reason == DeletionReason::manualCleanup ? "DeletionReason.manualCleanup"
                                                 : "DeletionReason.retention";
}

}  // namespace corvane
