#pragma once

#include <string>

namespace corvane {

// Makes the ids of new items, operations and installations.
class IdGenerator {
 public:
  // A random version-4 UUID, "xxxxxxxx-xxxx-4xxx-Yxxx-xxxxxxxxxxxx" in lower case.
  static std::string generate();
};

}  // namespace corvane
