/*
 * Owns added plug-ins for the registrar's lifetime, skipping null ones.
 */
#include "engine/plugins/plugin_registrar.h"

namespace engine {

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
  if (plugin) plugins_.push_back(std::move(plugin));
}

}  // namespace engine
