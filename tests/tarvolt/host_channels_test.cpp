/*
 * Drives the frontmost-app, accessibility and paste host channels from the library end of an
 * in-process messenger, with a fake desktop layer behind them. Each test checks the reply's value
 * or error code, and the ordered list of calls the fake records. The fixture's shared
 * FakeOsServices supplies the answers through frontmost, trusted and running. It also logs every
 * side effect in calls. Paste tests add a fake clock, so the waits between activation and key
 * posting pass only when the test advances time. Coroutine calls are driven with flushEvents,
 * waitUntil or runUntilDone.
 */
#include <gtest/gtest.h>
#include <QImage>

#include "engine/messenger/in_process_messenger.h"
#include "tarvolt/accessibility_channel.h"
#include "tarvolt/frontmost_app_channel.h"
#include "tarvolt/os/window_icon.h"
#include "tarvolt/paste_to_app_channel.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_os_services.h"
#include "tests/support/wait.h"
#include "tests/tarvolt/channel_call.h"

using namespace tarvolt;
using namespace std::chrono_literals;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using host_test::call;

namespace {

// Each test builds its channel on hostEnd and calls it through library, so every request and reply
// crosses the same messenger.
class HostChannelsTest : public ::testing::Test {
 protected:
  // Shared, so the channel and the test read and write the same fake state; setting a field here
  // changes what the next call answers.
  std::shared_ptr<FakeOsServices> os = std::make_shared<FakeOsServices>();
  engine::InProcessMessenger messenger;
  // A reference into messenger, declared after it so the object it refers to is already built; it
  // stays valid while the fixture lives.
  engine::BinaryMessenger& library = messenger.libraryEnd();
};

}  // namespace

TEST_F(HostChannelsTest, GetAnswersIdNameAndTheIconAsBase64Png) {
  FrontmostAppChannel channel(os, messenger.hostEnd());
  // A 4x3 image in one solid colour: after the round trip, the size and any pixel show whether the
  // icon came back unscaled and unchanged.
  QImage icon(4, 3, QImage::Format_ARGB32);
  icon.fill(QColor(10, 200, 30));
  os->frontmost = {"org.example.Editor", "Editor", pngBase64(icon)};
  // The extra argument shows that get ignores whatever it is passed.
  auto outcome = call(library, "tarvolt/frontmost_app", "get", EncodableMap{{"ignored", 1}});
  ASSERT_TRUE(outcome.value && outcome.value->isMap());
  EXPECT_EQ(*outcome.value->find("bundle_id"), EncodableValue("org.example.Editor"));
  EXPECT_EQ(*outcome.value->find("name"), EncodableValue("Editor"));
  const std::string base64 = outcome.value->find("icon")->asString();
  // The base64 text must be a single line, so an encoding that wraps and inserts newlines would
  // fail here.
  EXPECT_EQ(base64.find('\n'), std::string::npos);
  QImage back;
  // Decoding base64 and then PNG shows the icon travels as an encoded PNG, not as raw pixels.
  ASSERT_TRUE(back.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(base64)), "PNG"));
  EXPECT_EQ(back.size(), QSize(4, 3)) << "sent whole, not resized";
  EXPECT_EQ(back.pixelColor(2, 1), QColor(10, 200, 30));
}

TEST_F(HostChannelsTest, GetWithNothingInFrontAnswersEmptyTextsAndNoIcon) {
  FrontmostAppChannel channel(os, messenger.hostEnd());
  // Both an all-default application and one without an icon must give a map whose icon is a null
  // value, while both texts pass through as they are.
  for (const FrontmostApplication& app :
       {FrontmostApplication{}, FrontmostApplication{"id", "name", std::nullopt}}) {
    os->frontmost = app;
    auto outcome = call(library, "tarvolt/frontmost_app", "get");
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(*outcome.value,
              EncodableValue(EncodableMap{
                  {"bundle_id", app.bundleId}, {"name", app.name}, {"icon", EncodableValue()}}));
  }
}

TEST_F(HostChannelsTest, AccessibilityAnswersTheTrustAtOnce) {
  AccessibilityChannel channel(os, messenger.hostEnd());
  // Each pass calls both methods, which answer with the current trust flag; the fake logs
  // requestTrust only for the request form, so two passes give two entries.
  for (bool trusted : {true, false}) {
    os->trusted = trusted;
    EXPECT_EQ(call(library, "tarvolt/accessibility", "checkAccessibility").value,
              EncodableValue(trusted));
    EXPECT_EQ(call(library, "tarvolt/accessibility", "requestAccessibility").value,
              EncodableValue(trusted));
  }
  EXPECT_EQ(os->calls, (std::vector<std::string>{"requestTrust", "requestTrust"}))
      << "only the request form may prompt";
}

TEST_F(HostChannelsTest, UnlistedMethodsAreNotImplementedOnEveryChannel) {
  FrontmostAppChannel a(os, messenger.hostEnd());
  AccessibilityChannel b(os, messenger.hostEnd());
  PasteToAppChannel c(os, messenger.hostEnd());
  for (const char* channel :
       {"tarvolt/frontmost_app", "tarvolt/accessibility", "tarvolt/paste_to_app"})
    EXPECT_EQ(call(library, channel, "somethingElse").code, "notImplemented") << channel;
  // An empty log shows that an unknown method reached no desktop call on any channel.
  EXPECT_TRUE(os->calls.empty());
}

TEST_F(HostChannelsTest, PasteChecksArgumentsThenPermissionThenTheApplication) {
  auto clock = std::make_shared<foundation::FakeClock>();
  PasteToAppChannel channel(os, messenger.hostEnd(), clock);
  struct Case {
    const char* what;
    EncodableValue arguments;
    bool trusted;
    bool running;
    const char* code;
    const char* message;
  };
  const EncodableValue valid = EncodableMap{{"bundleId", "org.example.Editor"}};
  // The order of these cases shows which check wins. Bad arguments come first, even with no
  // permission; a missing permission comes next, even with the app not running; a missing app
  // comes last. A list, a missing key, a number or a non-text key all count as a missing bundleId.
  const Case cases[] = {
      {"no arguments", EncodableValue(), true, true, "INVALID_ARGS", "Missing bundleId"},
      {"a list", EncodableList{"org.example.Editor"}, true, true, "INVALID_ARGS",
       "Missing bundleId"},
      {"no bundleId", EncodableMap{{"id", "x"}}, true, true, "INVALID_ARGS", "Missing bundleId"},
      {"a number", EncodableMap{{"bundleId", 5}}, true, true, "INVALID_ARGS", "Missing bundleId"},
      {"a key that is no text", EncodableMap{{"bundleId", "org.example.Editor"}, {7, "x"}}, true,
       true, "INVALID_ARGS", "Missing bundleId"},
      {"bad arguments beat no permission", EncodableMap{{"bundleId", 5}}, false, false,
       "INVALID_ARGS", "Missing bundleId"},
      {"untrusted, even when not running", valid, false, false, "NO_PERMISSION",
       "Accessibility permission not granted"},
      {"not running", valid, true, false, "APP_NOT_FOUND", "Target app not running"},
  };
  for (const Case& c : cases) {
    os->trusted = c.trusted;
    os->running.clear();
    // Maps a bundle id to its running instances; the number in each pair is what activate logs, as
    // activate:11.
    if (c.running) os->running["org.example.Editor"] = {{"org.example.Editor", 11}};
    auto outcome = call(library, "tarvolt/paste_to_app", "pasteToFrontmostApp", c.arguments);
    EXPECT_EQ(outcome.code, c.code) << c.what;
    EXPECT_EQ(outcome.message, std::optional<std::string>(c.message)) << c.what;
    // Errors carry a code and a message only; details stays null.
    EXPECT_TRUE(outcome.details.isNull()) << c.what;
  }
  EXPECT_TRUE(os->calls.empty()) << "a refused paste touches nothing";
}

TEST_F(HostChannelsTest, PasteActivatesTheFirstInstanceAndPostsTheKeysAfterATenthOfASecond) {
  auto clock = std::make_shared<foundation::FakeClock>();
  PasteToAppChannel channel(os, messenger.hostEnd(), clock);
  // Two instances of one bundle: only the first, window 11, may be activated.
  os->running["org.example.Editor"] = {{"org.example.Editor", 11}, {"org.example.Editor", 22}};
  std::optional<host_test::Outcome> outcome;
  // The call runs as a coroutine, so the test can look at the state between activation and the key
  // press; outcome stays empty until the reply arrives.
  auto task = [&]() -> QCoro::Task<void> {
    auto c = host_test::callAsync(engine::MethodChannel("tarvolt/paste_to_app", library),
                                  "pasteToFrontmostApp",
                                  EncodableMap{{"bundleId", "org.example.Editor"}});
    outcome = co_await std::move(c);
  };
  auto running = task();
  // One pass of events runs the channel up to its activation and its wait on the fake clock.
  foundation::flushEvents();
  EXPECT_EQ(os->calls, std::vector<std::string>{"activate:11"});
  // 99 ms is one short of the 100 ms wait, so there is no reply yet; the next 1 ms makes the timer
  // fire.
  clock->advance(99ms);
  EXPECT_FALSE(outcome) << "no answer before the keys are posted";
  clock->advance(1ms);
  // waitUntil keeps events running until the coroutine stores the reply.
  ASSERT_TRUE(test_support::waitUntil([&]() { return outcome.has_value(); }));
  EXPECT_EQ(outcome->value, EncodableValue(true));
  EXPECT_EQ(os->calls, (std::vector<std::string>{"activate:11", "pasteKeys"}));
}

TEST_F(HostChannelsTest, ARefusedActivationIsAskedAgainAndNoKeyGoesOutWithoutTheTargetInFront) {
  auto clock = std::make_shared<foundation::FakeClock>();
  PasteToAppChannel channel(os, messenger.hostEnd(), clock);
  // The fake refuses activation either twice, so the third attempt wins and the keys go, or 100
  // times, more than the channel tries, so it gives up with kNotActivated.
  for (int refused : {2, 100}) {
    const unsigned long window = refused == 2 ? 11 : 22;  // not in front yet
    os->running["org.example.Editor"] = {{"org.example.Editor", window}};
    os->calls.clear();
    os->refusedActivations = refused;
    std::optional<host_test::Outcome> outcome;
    auto task = [&]() -> QCoro::Task<void> {
      auto c = host_test::callAsync(engine::MethodChannel("tarvolt/paste_to_app", library),
                                    "pasteToFrontmostApp",
                                    EncodableMap{{"bundleId", "org.example.Editor"}});
      outcome = co_await std::move(c);
    };
    auto running = task();
    foundation::flushEvents();
    // Time moves on only while the channel waits on the clock, however slowly it gets there.
    ASSERT_TRUE(test_support::waitUntil([&]() {
      // Advancing only while a timer is pending ties each 100 ms step to one wait of the channel,
      // so the activations logged match its attempts.
      if (!outcome && clock->pendingTimers() > 0) clock->advance(100ms);
      return outcome.has_value();
    })) << refused;
    // Two refusals give three activations; otherwise every one of kActivationAttempts is used and
    // logged.
    const int activations = refused == 2 ? 3 : PasteToAppChannel::kActivationAttempts;
    std::vector<std::string> expected(activations, "activate:" + std::to_string(window));
    if (refused == 2) {
      EXPECT_EQ(outcome->value, EncodableValue(true));
      expected.push_back("pasteKeys");
    } else {
      // Never in front: the keys would go to whatever has the focus.
      EXPECT_EQ(outcome->code, PasteToAppChannel::kNotActivated);
      EXPECT_EQ(outcome->message,
                std::optional<std::string>("Target app could not be brought to the front"));
    }
    EXPECT_EQ(os->calls, expected) << "refused " << refused << " times";
  }
}

namespace {
// Sends get and stores the reply through out; the caller keeps the pointed-to value and the client
// alive until the task is done.
QCoro::Task<void> invokeInto(engine::MethodChannel& client, std::optional<EncodableValue>* out) {
  auto call = client.invokeMethod("get");
  *out = co_await std::move(call);
}
}  // namespace

TEST_F(HostChannelsTest, GetAnswersWhenTheDesktopLayerDoes) {
  FrontmostAppChannel channel(os, messenger.hostEnd());
  // With answers deferred, the fake holds back the desktop layer's reply until answerDeferred, so
  // the channel's answer has to wait as well.
  os->deferAnswers = true;
  os->frontmost = {"org.example.Late", "Late", std::nullopt};
  std::optional<EncodableValue> got;
  engine::MethodChannel client(FrontmostAppChannel::kName, library);
  auto task = invokeInto(client, &got);
  foundation::flushEvents();
  EXPECT_FALSE(got) << "no answer before the desktop layer has one";
  os->answerDeferred();
  // Drives the task to completion after the deferred answer is released.
  foundation::runUntilDone(std::move(task));
  ASSERT_TRUE(got && got->isMap());
  EXPECT_EQ(*got->find("bundle_id"), EncodableValue("org.example.Late"));
}
