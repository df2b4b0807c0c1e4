/*
 * Hands out one registrar per key, created on first request and sharing the registry's messenger.
 */
#include "engine/plugins/plugin_registry.h"

namespace engine {

PluginRegistrar& PluginRegistry::registrarForPlugin(const std::string& key) {
  std::unique_ptr<PluginRegistrar>& slot = registrars_[key];
  if (!slot) slot = std::make_unique<PluginRegistrar>(messenger_);
  return *slot;
}

}  // namespace engine
