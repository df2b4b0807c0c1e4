/*
 * Connects two ends through one handler table per side: each end registers into its own side and
 * sends to the other side's table, which is looked up when the posted delivery runs, not at send
 * time. The ends hold the tables weakly, so a delivery that runs after the messenger is destroyed
 * finds no handler and gets the empty reply. Answers go back through a BinaryReply that posts
 * onReply to a later turn.
 */
#include "engine/messenger/in_process_messenger.h"

#include <map>
#include <string>

#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"

namespace engine {

namespace {

// QByteArray shares its data on copy; each side gets bytes of its own.
std::optional<QByteArray> ownCopy(const std::optional<QByteArray>& bytes) {
  if (!bytes) return std::nullopt;
  // A present but empty message stays present; only nullopt maps to nullopt.
  return QByteArray(bytes->constData(), bytes->size());
}

using HandlerTable = std::map<std::string, BinaryMessageHandler>;

}  // namespace

struct InProcessMessenger::Handlers {
  // 0 is the library end and 1 the host end, as the constructor numbers them.
  HandlerTable side[2];  // indexed by the end that registered them
};

class InProcessMessenger::End : public BinaryMessenger {
 public:
  End(std::weak_ptr<Handlers> handlers, int self) : handlers_(std::move(handlers)), self_(self) {}

  void sendMessage(const std::string& channel, std::optional<QByteArray> message,
                   ReplyCallback onReply) override {
    // peer = 1 - self_ maps 0 to 1 and 1 to 0. Because the lookup waits for the posted turn, a
    // handler set between send and delivery still receives the message.
    foundation::post([handlers = handlers_, peer = 1 - self_, channel, message = ownCopy(message),
                      onReply = std::move(onReply)]() mutable {
      deliver(handlers, peer, channel, std::move(message), std::move(onReply));
    });
  }

  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
    auto handlers = handlers_.lock();
    // Once the messenger is gone, registrations are dropped silently.
    if (!handlers) return;
    HandlerTable& table = handlers->side[self_];
    if (handler) {
      table[channel] = std::move(handler);
    } else {
      table.erase(channel);
    }
  }

 private:
  static void deliver(const std::weak_ptr<Handlers>& weakHandlers, int peer,
                      const std::string& channel, std::optional<QByteArray> message,
                      ReplyCallback onReply) {
    BinaryReply reply(
        [onReply = std::move(onReply), channel](std::optional<QByteArray> bytes) {
          // Even a handler that answers at once reaches onReply only on a later turn, never inside
          // its own call.
          foundation::post([onReply, channel, bytes = ownCopy(bytes)]() {
            if (!onReply) return;
            try {
              onReply(bytes);
            } catch (...) {
              foundation::reportUncaughtError(std::current_exception(),
                                              "Handling the reply on " + channel,
                                              "InProcessMessenger");
            }
          });
        },
        channel);
    BinaryMessageHandler handler;
    if (auto handlers = weakHandlers.lock()) {
      const HandlerTable& table = handlers->side[peer];
      // Copied out of the table, so a handler that removes or replaces itself while running stays
      // alive for this call.
      if (auto it = table.find(channel); it != table.end()) handler = it->second;
    }
    // No handler: reply goes out of scope unanswered, which sends the empty reply.
    if (!handler) return;
    try {
      // If the handler throws before answering and kept no copy of reply, the local copy ends on
      // return and the empty reply still goes out.
      handler(std::move(message), reply);
    } catch (...) {
      foundation::reportUncaughtError(std::current_exception(), "Handling a message on " + channel,
                                      "InProcessMessenger");
    }
  }

  std::weak_ptr<Handlers> handlers_;
  int self_;
};

// handlers_ is declared before the two ends, so their weak pointers see a live table.
InProcessMessenger::InProcessMessenger()
    : handlers_(std::make_shared<Handlers>()),
      library_(std::make_unique<End>(handlers_, 0)),
      host_(std::make_unique<End>(handlers_, 1)) {}

InProcessMessenger::~InProcessMessenger() = default;

BinaryMessenger& InProcessMessenger::libraryEnd() { return *library_; }
BinaryMessenger& InProcessMessenger::hostEnd() { return *host_; }

}  // namespace engine
