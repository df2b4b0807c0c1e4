/*
 * Checks the host side of the frontmost-app and paste channels, and the X11 desktop services, end
 * to end against a live display. Each test starts with a fresh target application made the active
 * window in SetUp. The channel under test serves the messenger's host end, and a MethodChannel on
 * the library end invokes it, with runUntilDone waiting for each reply. The tests cover the
 * frontmost reply's id, name and PNG icon, that later activation changes are seen, pasting the
 * clipboard into the target, and finding running applications by id.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QWidget>

#include "engine/channels/method_channel.h"
#include "engine/messenger/in_process_messenger.h"
#include "foundation/async/event_loop.h"
#include "tarvolt/frontmost_app_channel.h"
#include "tarvolt/os/x11_os_services.h"
#include "tarvolt/paste_to_app_channel.h"
#include "tests/e2e/e2e_support.h"

using engine::EncodableMap;
using engine::EncodableValue;
using foundation::runUntilDone;

namespace {

class HostChannelsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::installTargetDesktopEntry();
    os = std::make_shared<tarvolt::X11OsServices>();
    // A failed assertion in SetUp skips the test body, since every test assumes the target starts
    // in front.
    ASSERT_TRUE(target.start()) << "the target never became the active window";
  }

  // A window of this process, made the active one.
  static bool putInFront(QWidget& other) {
    other.setWindowTitle("Somewhere else");
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    // Succeeds only once the server reports this widget's window as the active one; activateWindow
    // by itself only requests that.
    return e2e::waitUntil([&]() { return e2e::activeWindow() == other.winId(); });
  }

  engine::InProcessMessenger messenger;
  std::shared_ptr<tarvolt::X11OsServices> os;
  e2e::TargetApp target;
};

}  // namespace

TEST_F(HostChannelsE2e, GetAnswersTheActiveApplicationsIdNameAndIcon) {
  tarvolt::FrontmostAppChannel host(os, messenger.hostEnd());
  engine::MethodChannel library(tarvolt::FrontmostAppChannel::kName, messenger.libraryEnd());
  const EncodableValue reply = runUntilDone(library.invokeMethod("get"));
  ASSERT_TRUE(reply.isMap()) << reply.toString();
  EXPECT_EQ(*reply.find("bundle_id"), EncodableValue(e2e::kTargetId));
  EXPECT_EQ(*reply.find("name"), EncodableValue(e2e::kTargetName));
  const EncodableValue* icon = reply.find("icon");
  ASSERT_TRUE(icon && icon->isString()) << "the first answer sends the window's own icon";
  QImage image;
  // The icon travels as base64 text of a PNG, so both layers must decode for the image to load.
  ASSERT_TRUE(image.loadFromData(
      QByteArray::fromBase64(QByteArray::fromStdString(icon->asString())), "PNG"));
  EXPECT_EQ(image.size(), QSize(48, 48)) << "the largest of the window's images";
  // Colour order and transparency as the window gave them.
  const auto near = [](const QColor& got, const QColor& want) {
    // Allows a difference of up to 2 on each channel, so (199, 31, 30, 255) still matches red
    // (200, 30, 30).
    return std::abs(got.red() - want.red()) <= 2 && std::abs(got.green() - want.green()) <= 2 &&
           std::abs(got.blue() - want.blue()) <= 2 && std::abs(got.alpha() - want.alpha()) <= 2;
  };
  // The points fall inside the top-left, top-right and bottom-left quarters of the 48 x 48 icon;
  // the bottom-right quarter is checked separately at (36, 36).
  const struct {
    QPoint at;
    QColor color;
  } quarters[] = {{{10, 10}, QColor(200, 30, 30)},
                  {{36, 10}, QColor(30, 60, 200)},
                  {{10, 36}, QColor(30, 200, 30, 128)}};
  for (const auto& q : quarters) {
    const QColor got = image.pixelColor(q.at);
    EXPECT_TRUE(near(got, q.color))
        << q.at.x() << "," << q.at.y() << ": " << got.name(QColor::HexArgb).toStdString();
  }
  EXPECT_EQ(image.pixelColor(36, 36).alpha(), 0) << "the clear quarter stays clear";
}

TEST_F(HostChannelsE2e, GetFollowsTheActiveWindowAfterItIsAskedOnce) {
  tarvolt::FrontmostAppChannel host(os, messenger.hostEnd());
  engine::MethodChannel library(tarvolt::FrontmostAppChannel::kName, messenger.libraryEnd());
  const auto frontmostId = [&]() {
    const EncodableValue reply = runUntilDone(library.invokeMethod("get"));
    const EncodableValue* id = reply.isMap() ? reply.find("bundle_id") : nullptr;
    // Any reply without a string bundle_id becomes an empty string, so the polling below keeps
    // asking instead of failing.
    return id && id->isString() ? id->asString() : std::string();
  };
  ASSERT_EQ(frontmostId(), e2e::kTargetId);
  // Captured while the target is in front, so it can be activated again later by this window id.
  const unsigned long targetWindow = e2e::activeWindow();
  // Asked again after each change of the active window, not answered from the first question.
  QWidget other;
  ASSERT_TRUE(putInFront(other));
  // waitUntil runs the lambda again on each poll, so each poll sends a new get; an answer cached
  // from the first question would never change and this would time out.
  EXPECT_TRUE(e2e::waitUntil([&]() { return frontmostId() != e2e::kTargetId; }))
      << "another window in front is not the target";
  os->activate({e2e::kTargetId, targetWindow});
  ASSERT_TRUE(e2e::waitUntil([&]() { return e2e::activeWindow() == targetWindow; }));
  EXPECT_TRUE(e2e::waitUntil([&]() { return frontmostId() == e2e::kTargetId; }));
}

TEST_F(HostChannelsE2e, PasteActivatesTheTargetAndTypesTheClipboardIntoIt) {
  // Another window in front, so the paste has to bring the target back.
  QWidget other;
  ASSERT_TRUE(putInFront(other));
  // The clipboard is filled before the channel exists; the paste types whatever it holds at that
  // moment.
  ASSERT_TRUE(e2e::xclipSet("pasted through the host"));

  tarvolt::PasteToAppChannel host(os, messenger.hostEnd());
  engine::MethodChannel library(tarvolt::PasteToAppChannel::kName, messenger.libraryEnd());
  const EncodableValue reply = runUntilDone(
      library.invokeMethod("pasteToFrontmostApp", EncodableMap{{"bundleId", e2e::kTargetId}}));
  // A true reply alone is not enough: the text must also reach the field, with the target left
  // active.
  EXPECT_EQ(reply, EncodableValue(true));
  EXPECT_TRUE(target.waitForText("pasted through the host"))
      << "field holds: " << target.text().toStdString();
  EXPECT_EQ(e2e::wmClassOf(e2e::activeWindow()), "TarvoltE2eTarget");
}

TEST_F(HostChannelsE2e, RunningApplicationsAreFoundByIdAndUnknownIdsAreNot) {
  // Windows of targets that ran before may take a moment to leave the list.
  std::vector<tarvolt::RunningApplication> running;
  EXPECT_TRUE(e2e::waitUntil([&]() {
    running = os->runningApplications(e2e::kTargetId);
    // Exactly one entry is required, so a lingering window of an earlier target keeps the poll
    // going.
    return running.size() == 1;
  }));
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].window, e2e::activeWindow());
  EXPECT_TRUE(os->runningApplications("org.example.NotRunning").empty());
  // Both an unknown id and an empty id must give an empty list, not every application.
  EXPECT_TRUE(os->runningApplications("").empty());
  EXPECT_TRUE(os->isAccessibilityTrusted()) << "Xvfb offers XTEST";
}
