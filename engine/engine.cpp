/*
 * Holds the process-wide engine: an in-process messenger whose host end backs the plug-in
 * registry, a guarded call into the library's entry function, and the hand-off of the library's
 * root view to the host's callback.
 */
#include "engine/engine.h"

#include "foundation/async/detach.h"

namespace engine {

Engine& Engine::instance() {
  static Engine* engine = new Engine();
  return *engine;
}

// registry_ is declared after messenger_, so the messenger is built before its host end is taken
// here.
Engine::Engine() : registry_(messenger_.hostEnd()) {}

void Engine::runEntrypoint(void (*entry)()) {
  if (entry == nullptr) return;
  try {
    entry();
  } catch (...) {
    foundation::reportUncaughtError(std::current_exception(), "The library's entry point",
                                    "Engine");
  }
}

void Engine::setRootViewHost(RootViewHost host) {
  rootHost_ = std::move(host);
  // Either order works: whichever of setRootViewHost and runApp comes second hands the view over.
  if (rootHost_ && root_) rootHost_(root_);
}

void Engine::runApp(QWidget* root) {
  root_ = root;
  if (rootHost_ && root_) rootHost_(root_);
}

}  // namespace engine
