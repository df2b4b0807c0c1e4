/*
 * Drives DeepLinkPlugin through an InProcessMessenger from the library end. call() asks for
 * getInitialLink and listen over the plugin's channel, and a MethodChannel handler on that same
 * end records the onLink calls the plugin makes. The tests expect links handed over before listen
 * to wait in order, up to kMaxPending of them, and each LinkReceipt to be told whether its link
 * was taken or dropped.
 */
#include <gtest/gtest.h>

#include "engine/messenger/in_process_messenger.h"
#include "tarvolt/deep_link_plugin.h"
#include "tests/support/wait.h"
#include "tests/tarvolt/channel_call.h"

using namespace tarvolt;
using engine::EncodableValue;
using host_test::call;

TEST(DeepLinkPlugin, GivesTheLaunchLinkAndLaterLinksInOrderOnceTheLibraryListens) {
  engine::InProcessMessenger messenger;
  DeepLinkPlugin plugin(std::string("tarvolt://launch"));
  plugin.attach(messenger.hostEnd());
  std::vector<std::string> received;
  // The handler is set before listen is called, so no delivered link can be missed.
  engine::MethodChannel(DeepLinkPlugin::kChannel, messenger.libraryEnd())
      .setMethodCallHandler(
          [&](const engine::MethodCall& c, std::unique_ptr<engine::MethodResult> r) {
            if (c.method == "onLink") received.push_back(c.arguments.asString());
            r->success();
          });
  EXPECT_EQ(call(messenger.libraryEnd(), DeepLinkPlugin::kChannel, "getInitialLink").value,
            EncodableValue("tarvolt://launch"));
  plugin.handleLink("tarvolt://early");
  // Runs whatever handling the link queued, so a delivery made before listen would show up here.
  foundation::flushEvents();
  EXPECT_TRUE(received.empty()) << "kept until the library listens";
  EXPECT_EQ(call(messenger.libraryEnd(), DeepLinkPlugin::kChannel, "listen").value,
            EncodableValue());
  plugin.handleLink("tarvolt://later");
  // Delivery goes through the event loop, hence a wait rather than a direct check.
  ASSERT_TRUE(test_support::waitUntil([&]() { return received.size() == 2; }));
  EXPECT_EQ(received, (std::vector<std::string>{"tarvolt://early", "tarvolt://later"}));
  // callAsync turns a MissingPluginException into the code notImplemented.
  EXPECT_EQ(call(messenger.libraryEnd(), DeepLinkPlugin::kChannel, "other").code, "notImplemented");
}

TEST(DeepLinkPlugin, NoLaunchLinkAnswersNullAndTheWaitingListIsBoundedAndAnswered) {
  engine::InProcessMessenger messenger;
  DeepLinkPlugin plugin(std::nullopt);
  plugin.attach(messenger.hostEnd());
  EXPECT_EQ(call(messenger.libraryEnd(), DeepLinkPlugin::kChannel, "getInitialLink").value,
            EncodableValue());
  std::vector<std::string> received;
  engine::MethodChannel(DeepLinkPlugin::kChannel, messenger.libraryEnd())
      .setMethodCallHandler(
          [&](const engine::MethodCall& c, std::unique_ptr<engine::MethodResult> r) {
            received.push_back(c.arguments.asString());
            r->success();
          });
  // Each launch that handed one over learns whether it was taken, and only when.
  std::vector<std::string> answers;
  // With kMaxPending at N, links 0 to N+2 are handed over while only N can wait, so links 0, 1 and
  // 2 are dropped as later ones arrive, before anything listens.
  for (std::size_t i = 0; i < DeepLinkPlugin::kMaxPending + 3; ++i) {
    const std::string link = "tarvolt://" + std::to_string(i);
    plugin.handleLink(link, LinkReceipt(
                                [&answers, link]() {
                                  answers.push_back("taken " + link);
                                  return true;
                                },
                                [&answers, link]() { answers.push_back("dropped " + link); }));
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"dropped tarvolt://0", "dropped tarvolt://1",
                                               "dropped tarvolt://2"}));
  call(messenger.libraryEnd(), DeepLinkPlugin::kChannel, "listen");
  ASSERT_TRUE(
      test_support::waitUntil([&]() { return received.size() == DeepLinkPlugin::kMaxPending; }));
  EXPECT_EQ(received.front(), "tarvolt://3") << "the oldest are dropped";
  EXPECT_EQ(received.back(), "tarvolt://" + std::to_string(DeepLinkPlugin::kMaxPending + 2));
  // Three dropped plus N taken, one answer for each link handed over.
  ASSERT_EQ(answers.size(), DeepLinkPlugin::kMaxPending + 3);
  EXPECT_EQ(answers.back(), "taken " + received.back());

  // A launch that gave up waiting keeps its link from the library.
  plugin.handleLink("tarvolt://given-up", LinkReceipt([]() { return false; }, []() {}));
  foundation::flushEvents();
  // Still N: the link that was given up on never reached the handler.
  EXPECT_EQ(received.size(), DeepLinkPlugin::kMaxPending);
}
