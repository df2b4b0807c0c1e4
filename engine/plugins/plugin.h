#pragma once

#include "foundation/export.h"

namespace engine {

// Something registered with the engine that its registrar keeps alive.
class TARVOLT_ENGINE_EXPORT Plugin {
 public:
  virtual ~Plugin() = default;
};

}  // namespace engine
