#include "foundation/text/redacted_link.h"

namespace foundation {

std::string redactedLink(const std::string& link) {
  std::string shown = link.substr(0, link.find_first_of("?#"));
  // The user information is the part of the authority ("//" after the scheme) up to its last
  // "@"; a password may itself hold an "@".
  const auto slashes = shown.find("//");
  if (slashes == std::string::npos || shown.find('/') != slashes) return shown;
  const auto authority = slashes + 2;
  const auto end = shown.find('/', authority);
  const auto at = shown.rfind('@', end);
  if (at != std::string::npos && at >= authority) shown.erase(authority, at + 1 - authority);
  return shown;
}

}  // namespace foundation
