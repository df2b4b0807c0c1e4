#pragma once

#include <string>

namespace foundation {

// The link without its query and fragment, which may carry sign-in codes or tokens: the form
// every log line and error text uses.
std::string redactedLink(const std::string& link);

}  // namespace foundation
