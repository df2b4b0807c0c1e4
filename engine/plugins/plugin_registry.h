#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/messenger/binary_messenger.h"
#include "engine/plugins/plugin_registrar.h"
#include "foundation/export.h"

namespace engine {

// The registrars of the plug-ins, one per key, all on one messenger.
class TARVOLT_ENGINE_EXPORT PluginRegistry {
 public:
  explicit PluginRegistry(BinaryMessenger& messenger) : messenger_(messenger) {}
  PluginRegistry(const PluginRegistry&) = delete;
  PluginRegistry& operator=(const PluginRegistry&) = delete;

  // The same registrar every time for the same key.
  PluginRegistrar& registrarForPlugin(const std::string& key);

 private:
  BinaryMessenger& messenger_;
  std::map<std::string, std::unique_ptr<PluginRegistrar>> registrars_;
};

}  // namespace engine
