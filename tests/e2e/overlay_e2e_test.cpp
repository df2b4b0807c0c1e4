#include <gtest/gtest.h>
#include <QWidget>

#include "engine/channels/method_channel.h"
#include "engine/messenger/in_process_messenger.h"
#include "foundation/async/event_loop.h"
#include "tarvolt/fullscreen_overlay_plugin.h"
#include "tarvolt/os/x11_os_services.h"
#include "tests/e2e/e2e_support.h"

using engine::EncodableMap;
using engine::EncodableValue;
using foundation::runUntilDone;

TEST(OverlayE2e, TheOverlayJoinsAllDesktopsAboveOthersAndCanBeTurnedOff) {
  auto os = std::make_shared<tarvolt::X11OsServices>();
  engine::InProcessMessenger messenger;
  QWidget window;
  window.resize(400, 300);
  tarvolt::FullscreenOverlayPlugin plugin(os, [&]() { return std::vector<QWidget*>{&window}; });
  plugin.attach(messenger.hostEnd());
  engine::MethodChannel channel(tarvolt::FullscreenOverlayPlugin::kChannel, messenger.libraryEnd());

  // Turned on while hidden: it comes to the front with both states.
  EXPECT_EQ(runUntilDone(channel.invokeMethod("setFullscreenOverlay")), EncodableValue());
  const auto id = window.winId();
  EXPECT_TRUE(e2e::waitUntil([&]() { return e2e::activeWindow() == id; }));
  // Openbox shows "sticky" as the all-desktops number rather than the state.
  EXPECT_TRUE(e2e::waitUntil([&]() {
    return e2e::netWmState(id).contains("_NET_WM_STATE_ABOVE") &&
           e2e::desktopOf(id) == 0xFFFFFFFFLL;
  })) << e2e::netWmState(id).join(' ').toStdString()
      << " desktop " << e2e::desktopOf(id);

  runUntilDone(channel.invokeMethod("setFullscreenOverlay", EncodableMap{{"enabled", false}}));
  EXPECT_TRUE(e2e::waitUntil([&]() {
    return !e2e::netWmState(id).contains("_NET_WM_STATE_ABOVE") && e2e::desktopOf(id) == 0;
  })) << e2e::netWmState(id).join(' ').toStdString()
      << " desktop " << e2e::desktopOf(id);
  EXPECT_TRUE(window.isVisible()) << "turning it off does not order the window";
}
