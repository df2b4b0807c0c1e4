#pragma once

#include <functional>

#include "engine/messenger/binary_messenger.h"
#include "engine/messenger/in_process_messenger.h"
#include "engine/plugins/plugin_registry.h"
#include "foundation/export.h"

class QWidget;

namespace engine {

// The UI engine the host embeds: the channels between the library and the
// host, and the host's plug-in registry.
class TARVOLT_ENGINE_EXPORT Engine {
 public:
  // The process-wide engine; never destroyed.
  static Engine& instance();

  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The end the library's channels use.
  BinaryMessenger& libraryMessenger() { return messenger_.libraryEnd(); }
  // The end the host's channels and plug-ins use.
  BinaryMessenger& hostMessenger() { return messenger_.hostEnd(); }
  PluginRegistry& pluginRegistry() { return registry_; }

  // Runs the library's entry function. An error escaping it is reported as
  // uncaught; the engine keeps running, as the host's event loop does.
  void runEntrypoint(void (*entry)());

  // The host's place for the library's root view (its window).
  using RootViewHost = std::function<void(QWidget*)>;
  void setRootViewHost(RootViewHost host);
  // Runs the library's root view: handed to the host, or kept here (and
  // owned) until a host is set.
  void runApp(QWidget* root);
  QWidget* rootView() const { return root_; }

 private:
  InProcessMessenger messenger_;
  PluginRegistry registry_;
  RootViewHost rootHost_;
  QWidget* root_ = nullptr;
};

}  // namespace engine
