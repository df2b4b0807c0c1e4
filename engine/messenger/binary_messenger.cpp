#include "engine/messenger/binary_messenger.h"

#include <coroutine>
#include <memory>

namespace engine {

namespace {

struct PendingReply {
  std::optional<QByteArray> reply;
  bool done = false;
  std::coroutine_handle<> waiter;
};

// Resumes the sender when the reply arrives. A suspended task's frame lives
// until it completes (dropping the task does not destroy it), so the handle
// stays valid until then.
class ReplyAwaiter {
 public:
  explicit ReplyAwaiter(std::shared_ptr<PendingReply> pending) : pending_(std::move(pending)) {}

  bool await_ready() const noexcept { return pending_->done; }
  void await_suspend(std::coroutine_handle<> h) noexcept { pending_->waiter = h; }
  std::optional<QByteArray> await_resume() { return std::move(pending_->reply); }

 private:
  std::shared_ptr<PendingReply> pending_;
};

}  // namespace

QCoro::Task<std::optional<QByteArray>> BinaryMessenger::send(std::string channel,
                                                             std::optional<QByteArray> message) {
  auto pending = std::make_shared<PendingReply>();
  sendMessage(channel, std::move(message), [pending](std::optional<QByteArray> reply) {
    pending->reply = std::move(reply);
    pending->done = true;
    if (auto h = std::exchange(pending->waiter, nullptr)) h.resume();
  });
  ReplyAwaiter awaiter(pending);
  std::optional<QByteArray> reply = co_await awaiter;
  co_return reply;
}

}  // namespace engine
