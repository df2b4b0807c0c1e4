/*
 * Checks that PluginRegistry hands out one registrar per key, and that this registrar owns its
 * plugins until the registry ends. Also checks that the Engine singleton runs an entrypoint,
 * passes the exception escaping it to the uncaught-error handler, and joins library-side channels
 * to its host messenger.
 */
#include "engine/engine.h"

#include <gtest/gtest.h>

#include "engine/channels/method_channel.h"
#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"
#include "foundation/errors/exception.h"
#include "tests/engine/engine_test_support.h"

namespace engine {
namespace {

// Counts live instances through a referenced int, so the test sees the destruction of plugins it
// handed over.
struct CountedPlugin : Plugin {
  explicit CountedPlugin(int& alive) : alive(alive) { ++alive; }
  ~CountedPlugin() override { --alive; }
  int& alive;
};

TEST(PluginRegistry, OneRegistrarPerKeyKeepingItsPlugins) {
  InProcessMessenger messenger;
  int alive = 0;
  {
    PluginRegistry registry(messenger.hostEnd());
    PluginRegistrar& overlay = registry.registrarForPlugin("FullscreenOverlayPlugin");
    // Asking twice for the same key returns the same registrar object.
    EXPECT_EQ(&registry.registrarForPlugin("FullscreenOverlayPlugin"), &overlay);
    EXPECT_NE(&registry.registrarForPlugin("Other"), &overlay);
    EXPECT_EQ(&overlay.messenger(), &messenger.hostEnd());
    overlay.addPlugin(std::make_unique<CountedPlugin>(alive));
    EXPECT_EQ(alive, 1);
  }
  // Leaving the scope destroyed the registry, and with it the plugin it owned.
  EXPECT_EQ(alive, 0);
}

bool entryRan = false;
void entry() {
  entryRan = true;
  // runEntrypoint does not pass this exception on to the test; it reaches the uncaught-error
  // handler as its text.
  throw std::runtime_error("entry failed");
}

TEST(Engine, RunsTheEntrypointAndLinksLibraryChannelsToTheHost) {
  std::vector<std::string> uncaught;
  foundation::setUncaughtErrorHandler([&](std::exception_ptr e, const foundation::StackTrace&) {
    uncaught.push_back(foundation::errorText(e));
  });
  Engine::instance().runEntrypoint(&entry);
  // The handler captures the local vector, so it is cleared before the vector goes out of scope.
  foundation::setUncaughtErrorHandler(nullptr);
  EXPECT_TRUE(entryRan);
  EXPECT_EQ(uncaught, std::vector<std::string>{"entry failed"});

  MethodChannel host("tarvolt/engine_test", Engine::instance().hostMessenger());
  host.setMethodCallHandler(
      [](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success("from host"); });
  MethodChannel library("tarvolt/engine_test");  // the library end by default
  // The call crosses from the library end to the host's handler, and the reply comes back through
  // await.
  EXPECT_EQ(await(library.invokeMethod("hello")), EncodableValue("from host"));
  // The handler is cleared so a later call on this channel name does not reach a handler that has
  // gone out of scope.
  host.setMethodCallHandler(nullptr);

  EXPECT_EQ(&Engine::instance().pluginRegistry().registrarForPlugin("k").messenger(),
            &Engine::instance().hostMessenger());
}

}  // namespace
}  // namespace engine
