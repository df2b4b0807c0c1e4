/*
 * Tests a method channel pair over an in-process messenger: the fixture's library channel invokes
 * methods and the host channel of the same name answers them through its handler, with each call
 * awaited to completion. The tests cover a reply posted later to the event loop, error replies and
 * thrown exceptions arriving as PlatformException, unanswered, missing or removed handlers
 * arriving as MissingPluginException, an undecodable raw message getting the empty reply, and
 * handlers and pending calls outliving the channel objects that made them.
 */
#include "engine/channels/method_channel.h"

#include <gtest/gtest.h>

#include "engine/codec/platform_exception.h"
#include "engine/messenger/in_process_messenger.h"
#include "foundation/async/event_loop.h"
#include "tests/engine/engine_test_support.h"

namespace engine {
namespace {

class MethodChannelTest : public ::testing::Test {
 protected:
  InProcessMessenger messenger;
  // Both channels share one name on opposite ends of the messenger, so calls made through library
  // reach the handler set on host.
  MethodChannel library{"tarvolt/test", messenger.libraryEnd()};
  MethodChannel host{"tarvolt/test", messenger.hostEnd()};

  EncodableValue invoke(const std::string& method, EncodableValue args = {}) {
    return await(library.invokeMethod(method, std::move(args)));
  }
  // Returns the caught exception so the test can check its fields; if the call succeeds instead,
  // it records a failure and returns an exception with code "none" so the caller still has a value
  // to inspect.
  PlatformException invokeExpectingError(const std::string& method) {
    try {
      invoke(method);
    } catch (const PlatformException& e) {
      return e;
    }
    ADD_FAILURE() << method << " gave no PlatformException";
    return PlatformException("none");
  }
};

TEST_F(MethodChannelTest, HostAnswersLaterOnTheEventLoop) {
  std::vector<MethodCall> calls;
  host.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    calls.push_back(call);
    // The result moves into a shared_ptr so the posted task can hold it after the handler has
    // returned; answering after the handler returns is the case under test.
    std::shared_ptr<MethodResult> later = std::move(result);
    foundation::post([later, args = call.arguments] {
      later->success(EncodableMap{{"bundle_id", *args.find("bundleId")}, {"icon", nullptr}});
    });
  });

  const EncodableValue reply = invoke("get", EncodableMap{{"bundleId", "com.example.app"}});
  EXPECT_EQ(reply, (EncodableMap{{"bundle_id", "com.example.app"}, {"icon", nullptr}}));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "get");
}

TEST_F(MethodChannelTest, ErrorRepliesBecomePlatformExceptions) {
  host.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method == "reply") result->error("NO_WINDOW", "No suitable NSWindow found");
    if (call.method == "throwPlatform") throw PlatformException("APP_NOT_FOUND", "gone", 7);
    // A non-platform exception reaches the caller with code "error" and its what() text as the
    // message, as the checks below expect.
    if (call.method == "throwOther") throw std::runtime_error("boom");
  });

  const PlatformException replied = invokeExpectingError("reply");
  EXPECT_EQ(replied.code(), "NO_WINDOW");
  EXPECT_EQ(replied.message(), "No suitable NSWindow found");
  EXPECT_TRUE(replied.details().isNull());

  const PlatformException thrown = invokeExpectingError("throwPlatform");
  EXPECT_EQ(thrown.code(), "APP_NOT_FOUND");
  EXPECT_EQ(thrown.details(), EncodableValue(7));

  const PlatformException other = invokeExpectingError("throwOther");
  EXPECT_EQ(other.code(), "error");
  EXPECT_EQ(other.message(), "boom");
}

TEST_F(MethodChannelTest, NotImplementedBecomesMissingPluginException) {
  host.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method == "explicit") result->notImplemented();
    if (call.method == "throws") throw MissingPluginException(call.method, "x");
    // Any other method: the result is dropped unanswered.
  });
  // Three paths lead to the same caller-side exception: an explicit notImplemented, a result
  // dropped without an answer, and a MissingPluginException thrown by the handler.
  for (const char* method : {"explicit", "dropped", "throws"}) {
    EXPECT_THROW(invoke(method), MissingPluginException) << method;
  }

  // Passing nullptr removes the handler; the resulting message names both the method and the
  // channel.
  host.setMethodCallHandler(nullptr);
  try {
    invoke("get");
    ADD_FAILURE() << "removed handler still answered";
  } catch (const MissingPluginException& e) {
    EXPECT_EQ(e.message(), "No implementation found for method get on channel tarvolt/test");
  }
  // No handler was ever set for this name on the host end.
  MethodChannel unknown("tarvolt/unknown", messenger.libraryEnd());
  EXPECT_THROW(await(unknown.invokeMethod("get")), MissingPluginException);
}

TEST_F(MethodChannelTest, UndecodableCallGetsTheEmptyReply) {
  bool called = false;
  host.setMethodCallHandler(
      [&](const MethodCall&, std::unique_ptr<MethodResult>) { called = true; });
  // Sends raw bytes past the codec: a lone 03 is an int32 tag with none of its four value bytes,
  // so the call cannot be decoded, the reply is nullopt and the handler never runs.
  const auto reply = await(messenger.libraryEnd().send("tarvolt/test", hex("03")));
  EXPECT_EQ(reply, std::nullopt);
  EXPECT_FALSE(called);
}

TEST_F(MethodChannelTest, ChannelObjectsMayGoBeforeTheReply) {
  // A handler set through a channel object outlives it, and so does a pending call.
  {
    // The temporary channel is destroyed at the end of this statement, but its handler
    // registration stays on the messenger.
    MethodChannel("tarvolt/temp", messenger.hostEnd())
        .setMethodCallHandler(
            [](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(true); });
  }
  // The channel that started the call is destroyed when the lambda returns, before the task is
  // awaited.
  QCoro::Task<EncodableValue> pending = [&] {
    MethodChannel temp("tarvolt/temp", messenger.libraryEnd());
    return temp.invokeMethod("check");
  }();
  EXPECT_EQ(await(std::move(pending)), EncodableValue(true));
}

}  // namespace
}  // namespace engine
