/*
 * Every copy of a reply points at one State holding the deliver function, the channel name for
 * logs and whether it has answered; the State's destructor sends the empty reply when no copy did.
 */
#include "engine/messenger/binary_reply.h"

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace engine {

namespace {

const foundation::Log kLog("engine", "BinaryMessenger");

}  // namespace

struct BinaryReply::State {
  Deliver deliver;
  std::string channel;
  bool replied = false;

  ~State() {
    // An empty deliver sends nothing; a throw from deliver is logged here because it happens
    // inside a destructor.
    if (replied || !deliver) return;
    try {
      deliver(std::nullopt);
    } catch (...) {
      kLog.error("Sending the empty reply on " + channel + " failed", std::current_exception());
    }
  }
};

BinaryReply::BinaryReply(Deliver deliver, std::string channel) : state_(std::make_shared<State>()) {
  state_->deliver = std::move(deliver);
  state_->channel = std::move(channel);
}

void BinaryReply::operator()(std::optional<QByteArray> reply) const {
  if (state_->replied) {
    kLog.warning("Ignored a second reply on " + state_->channel);
    return;
  }
  // Marked before deliver runs, so a throwing deliver still counts as answered and the destructor
  // sends nothing more.
  state_->replied = true;
  state_->deliver(std::move(reply));
}

bool BinaryReply::hasReplied() const { return state_->replied; }

}  // namespace engine
