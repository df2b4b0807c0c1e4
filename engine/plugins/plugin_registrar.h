#pragma once

#include <memory>
#include <vector>

#include "engine/messenger/binary_messenger.h"
#include "engine/plugins/plugin.h"
#include "foundation/export.h"

namespace engine {

// What one plug-in gets from the engine: the messenger for its channels and a
// place that keeps it alive for the engine's lifetime.
class TARVOLT_ENGINE_EXPORT PluginRegistrar {
 public:
  explicit PluginRegistrar(BinaryMessenger& messenger) : messenger_(messenger) {}
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  BinaryMessenger& messenger() const { return messenger_; }
  void addPlugin(std::unique_ptr<Plugin> plugin);

 private:
  BinaryMessenger& messenger_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

}  // namespace engine
