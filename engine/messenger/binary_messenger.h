#pragma once

#include <functional>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QByteArray>

#include "engine/messenger/binary_reply.h"
#include "foundation/export.h"

namespace engine {

// Receives one message (nullopt when sent without one) and answers it through
// reply, at once or later.
using BinaryMessageHandler =
    std::function<void(std::optional<QByteArray> message, BinaryReply reply)>;

// Named channels carrying bytes between the library and the host.
class TARVOLT_ENGINE_EXPORT BinaryMessenger {
 public:
  using ReplyCallback = std::function<void(std::optional<QByteArray> reply)>;

  virtual ~BinaryMessenger() = default;

  // Delivers message to the channel's handler on the other side; onReply gets
  // the answer on the event loop, nullopt when nobody answered.
  virtual void sendMessage(const std::string& channel, std::optional<QByteArray> message,
                           ReplyCallback onReply) = 0;
  // Sets the handler for messages arriving on channel; an empty one removes it.
  virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;

  // sendMessage as a task.
  QCoro::Task<std::optional<QByteArray>> send(std::string channel,
                                              std::optional<QByteArray> message);
};

}  // namespace engine
