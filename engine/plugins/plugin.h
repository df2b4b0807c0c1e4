#pragma once

namespace engine {

// Something registered with the engine that its registrar keeps alive.
class Plugin {
 public:
  virtual ~Plugin() = default;
};

}  // namespace engine
