/*
 * Checks InProcessMessenger, whose host and library ends deliver each other's messages and replies
 * on later event-loop turns. sendFrom registers a reply callback that fills a shared Received
 * record. After foundation::flushEvents drives delivery, the test can then see whether a reply
 * arrived and what it held.
 */
#include "engine/messenger/in_process_messenger.h"

#include <gtest/gtest.h>

#include "foundation/async/event_loop.h"
#include "tests/engine/engine_test_support.h"

namespace engine {
namespace {

// done tells a reply that has not yet arrived apart from an empty reply, which leaves reply as
// nullopt.
struct Received {
  bool done = false;
  std::optional<QByteArray> reply;
};

// Sends and records the reply once it arrives.
std::shared_ptr<Received> sendFrom(BinaryMessenger& end, const std::string& channel,
                                   std::optional<QByteArray> message) {
  // Shared ownership keeps the record alive for the callback after sendFrom has returned.
  auto received = std::make_shared<Received>();
  end.sendMessage(channel, std::move(message), [received](std::optional<QByteArray> reply) {
    received->done = true;
    received->reply = std::move(reply);
  });
  return received;
}

TEST(InProcessMessenger, DeliversToTheOtherEndAsynchronouslyAsOwnCopies) {
  InProcessMessenger messenger;
  const QByteArray sent("ping");
  std::optional<QByteArray> seen;
  // Keeps a copy of the reply callable so the test can answer after the handler has returned.
  std::optional<BinaryReply> heldReply;
  messenger.hostEnd().setMessageHandler("c", [&](std::optional<QByteArray> m, BinaryReply r) {
    seen = std::move(m);
    heldReply = r;  // answered later, outside the handler
  });

  auto received = sendFrom(messenger.libraryEnd(), "c", sent);
  EXPECT_FALSE(seen.has_value());  // not delivered inside sendMessage
  foundation::flushEvents();
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(*seen, sent);
  // Distinct data pointers show that the handler got its own copy, not a buffer shared with the
  // sender.
  EXPECT_NE(seen->constData(), sent.constData());
  EXPECT_FALSE(received->done);

  const QByteArray answer("pong");
  (*heldReply)(answer);
  (*heldReply)(QByteArray("again"));  // a second answer is ignored
  EXPECT_FALSE(received->done);       // replies are asynchronous too
  foundation::flushEvents();
  ASSERT_TRUE(received->done);
  EXPECT_EQ(received->reply, answer);
  // The reply, too, arrives as its own copy.
  EXPECT_NE(received->reply->constData(), answer.constData());
}

// Each listed channel ends with done set and no reply: a channel with no handler, a handler only
// on the sending end, one that never answers, one removed, and one that throws.
TEST(InProcessMessenger, UnansweredMessagesGetTheEmptyReply) {
  InProcessMessenger messenger;
  // Registered on the library end: the library's own sends do not reach it.
  messenger.libraryEnd().setMessageHandler("own", [](auto, BinaryReply r) { r(QByteArray("x")); });
  messenger.hostEnd().setMessageHandler("dropped", [](auto, BinaryReply) {});
  messenger.hostEnd().setMessageHandler("removed", [](auto, BinaryReply r) { r(QByteArray("x")); });
  // Setting a null handler unregisters the channel, so the earlier handler is never called.
  messenger.hostEnd().setMessageHandler("removed", nullptr);
  messenger.hostEnd().setMessageHandler(
      "throws", [](auto, BinaryReply) { throw std::runtime_error("handler failed"); });

  for (const char* channel : {"unknown", "own", "dropped", "removed", "throws"}) {
    auto received = sendFrom(messenger.libraryEnd(), channel, std::nullopt);
    foundation::flushEvents();
    EXPECT_TRUE(received->done) << channel;
    EXPECT_EQ(received->reply, std::nullopt) << channel;
  }
}

TEST(InProcessMessenger, SendTaskCompletesWithTheReply) {
  InProcessMessenger messenger;
  messenger.libraryEnd().setMessageHandler(
      "up", [](std::optional<QByteArray> m, BinaryReply r) { r(m->toUpper()); });
  // send returns a task that completes with the reply; await runs the event loop until it settles.
  std::optional<QByteArray> reply = await(messenger.hostEnd().send("up", "abc"));
  EXPECT_EQ(reply, QByteArray("ABC"));
  // A channel with no handler on the library end completes with nullopt rather than failing.
  EXPECT_EQ(await(messenger.hostEnd().send("none", "abc")), std::nullopt);
}

}  // namespace
}  // namespace engine
