/*
 * Tests FullscreenOverlayPlugin on the tarvolt/window_overlay channel. The fixture hands the
 * plugin a FakeOsServices, whose calls list records the window operations asked of it, and a
 * supplier that returns the fixture's windows vector, then attaches the plugin to the host end of
 * an InProcessMessenger, while overlay() calls from the library end. The tests cover the
 * missing-window error, how setFullscreenOverlay reads enabled, activate, the window property, the
 * order of applicationWindows and registration through an Engine.
 */
#include <gtest/gtest.h>
#include <QWidget>

#include "engine/engine.h"
#include "engine/messenger/in_process_messenger.h"
#include "tarvolt/fullscreen_overlay_plugin.h"
#include "tests/fakes/fake_os_services.h"
#include "tests/tarvolt/channel_call.h"

using namespace tarvolt;
using engine::EncodableMap;
using engine::EncodableValue;
using host_test::call;

namespace {

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda reads windows only when called, so each test can fill the vector after SetUp.
    plugin = std::make_unique<FullscreenOverlayPlugin>(os, [this]() { return windows; });
    plugin->attach(messenger.hostEnd());
  }
  host_test::Outcome overlay(const std::string& method, EncodableValue args = {}) {
    return call(messenger.libraryEnd(), "tarvolt/window_overlay", method, std::move(args));
  }

  std::shared_ptr<FakeOsServices> os = std::make_shared<FakeOsServices>();
  engine::InProcessMessenger messenger;
  std::vector<QWidget*> windows;
  std::unique_ptr<FullscreenOverlayPlugin> plugin;
};

}  // namespace

TEST_F(OverlayTest, WithoutAWindowEveryCallIsNoWindow) {
  QWidget tool(nullptr, Qt::Tool);
  windows = {&tool};  // a tool window never becomes key
  // An unknown method also gets NO_WINDOW rather than notImplemented, so the test expects the
  // window to be looked for before the method is told apart.
  for (const char* method : {"setFullscreenOverlay", "activate", "unknownMethod"}) {
    auto outcome = overlay(method);
    EXPECT_EQ(outcome.code, "NO_WINDOW") << method;
    EXPECT_EQ(outcome.message, std::optional<std::string>("No suitable NSWindow found"));
  }
  EXPECT_TRUE(os->calls.empty());
}

TEST_F(OverlayTest, EnabledUnlessAnExplicitFalseIsGiven) {
  QWidget tool(nullptr, Qt::Tool);
  QWidget main;
  windows = {&tool, &main};
  struct Case {
    const char* what;
    EncodableValue args;
    std::vector<std::string> calls;
  };
  const std::vector<std::string> on{"joinsAllSpaces:1", "statusLevel:1", "makeKeyAndOrderFront"};
  // Only a map holding just enabled set to false turns the overlay off; a missing, non-boolean or
  // mixed-key argument leaves it on.
  const Case cases[] = {
      {"no arguments", EncodableValue(), on},
      {"true", EncodableMap{{"enabled", true}}, on},
      {"not a boolean", EncodableMap{{"enabled", "no"}}, on},
      {"a key that is no text", EncodableMap{{"enabled", false}, {1, 2}}, on},
      {"false leaves the order alone",
       EncodableMap{{"enabled", false}},
       {"joinsAllSpaces:0", "statusLevel:0"}},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that each compares only its own calls.
    os->calls.clear();
    auto outcome = overlay("setFullscreenOverlay", c.args);
    EXPECT_EQ(outcome.value, EncodableValue()) << c.what;
    EXPECT_EQ(os->calls, c.calls) << c.what;
  }
  EXPECT_TRUE(main.isVisible()) << "the first window that can become key was chosen";
  EXPECT_FALSE(tool.isVisible());
}

TEST_F(OverlayTest, ActivateBringsTheWindowForwardAndOtherMethodsAreNotImplemented) {
  QWidget main;
  windows = {&main};
  EXPECT_EQ(overlay("activate").value, EncodableValue());
  EXPECT_EQ(os->calls, std::vector<std::string>{"makeKeyAndOrderFront"});
  EXPECT_EQ(overlay("somethingElse").code, "notImplemented");
}

TEST_F(OverlayTest, TheWindowPropertyWinsWhileItLives) {
  QWidget listed;
  windows = {&listed};
  {
    QWidget chosen;
    // Set inside the block so that chosen is destroyed before the second activate.
    plugin->window = &chosen;
    overlay("activate");
    EXPECT_TRUE(chosen.isVisible());
    EXPECT_FALSE(listed.isVisible());
  }
  overlay("activate");
  EXPECT_TRUE(listed.isVisible()) << "a window that is gone falls back to the list";
}

TEST(OverlayWindows, ApplicationWindowsAreInCreationOrder) {
  QWidget first, second;
  // winId() makes each a native window, the second one first.
  second.winId();
  first.winId();
  auto all = FullscreenOverlayPlugin::applicationWindows();
  auto a = std::find(all.begin(), all.end(), &second);
  auto b = std::find(all.begin(), all.end(), &first);
  ASSERT_NE(a, all.end());
  ASSERT_NE(b, all.end());
  EXPECT_LT(a, b) << "native windows made first come first";
}

TEST(OverlayRegistration, TheRegistrarKeepsTheInstanceAndTheChannelAnswers) {
  engine::Engine engine;
  auto os = std::make_shared<FakeOsServices>();
  FullscreenOverlayPlugin::registerWithRegistrar(
      engine.pluginRegistry().registrarForPlugin("FullscreenOverlayPlugin"), os);
  QWidget window;
  // Made native so that applicationWindows, as the test above shows, lists it.
  window.winId();
  EXPECT_EQ(call(engine.libraryMessenger(), "tarvolt/window_overlay", "activate").value,
            EncodableValue());
  EXPECT_EQ(os->calls, std::vector<std::string>{"makeKeyAndOrderFront"});
}
