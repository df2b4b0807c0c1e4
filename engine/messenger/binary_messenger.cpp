#include "engine/messenger/binary_messenger.h"

#include <memory>

#include "foundation/async/completion.h"

namespace engine {

QCoro::Task<std::optional<QByteArray>> BinaryMessenger::send(std::string channel,
                                                             std::optional<QByteArray> message) {
  // Inline: the messenger already calls onReply on a later turn of the loop.
  auto pending = std::make_shared<foundation::InlineCompletion<std::optional<QByteArray>>>();
  sendMessage(channel, std::move(message),
              [pending](std::optional<QByteArray> reply) { pending->complete(std::move(reply)); });
  std::optional<QByteArray> reply = co_await *pending;
  co_return reply;
}

}  // namespace engine
