/*
 * Gives each Status its lowercase name, and the prefixed form such as "Status.loading".
 */
#include "corvane/core/errors/status.h"

namespace corvane {

std::string statusName(Status status) {
  switch (status) {
    case Status::initial:
      return "initial";
    case Status::loading:
      return "loading";
    case Status::success:
      return "success";
    case Status::error:
      return "error";
  }
  // Reached only for a value outside the four enumerators.
  return "unknown";
}

std::string toString(Status status) { return "Status." + statusName(status); }

}  // namespace corvane
