#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QByteArray>

#include "foundation/export.h"

namespace engine {

// The answer to one incoming message. Copies share one answer: the first call
// answers, later ones are ignored (and logged), and when the last copy goes
// unanswered the sender gets the empty reply, so a sender never waits forever
// on a handler that forgot to answer.
class TARVOLT_ENGINE_EXPORT BinaryReply {
 public:
  using Deliver = std::function<void(std::optional<QByteArray>)>;

  // channel only names the reply in log lines.
  BinaryReply(Deliver deliver, std::string channel);

  void operator()(std::optional<QByteArray> reply) const;
  bool hasReplied() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace engine
