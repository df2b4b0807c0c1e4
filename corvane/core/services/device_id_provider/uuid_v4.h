#pragma once

#include <string>

namespace corvane {

// A random version-4 UUID in its lower-case text form, from the system's
// cryptographic random source.
std::string makeUuidV4();

}  // namespace corvane
