#include "foundation/text/redacted_link.h"

namespace foundation {

std::string redactedLink(const std::string& link) {
  const auto cut = link.find_first_of("?#");
  return cut == std::string::npos ? link : link.substr(0, cut);
}

}  // namespace foundation
