#pragma once

#include <memory>

#include "engine/messenger/binary_messenger.h"
#include "foundation/export.h"

namespace engine {

// Both sides of the channels in one process: a message sent on one end goes to
// the handler registered for that channel on the other end. Messages and
// replies travel as their own copies and arrive on a later turn of the event
// loop, as across a real engine boundary. A channel without a handler answers
// with the empty reply. UI thread only: sends, handlers and replies.
class TARVOLT_ENGINE_EXPORT InProcessMessenger {
 public:
  InProcessMessenger();
  ~InProcessMessenger();
  InProcessMessenger(const InProcessMessenger&) = delete;
  InProcessMessenger& operator=(const InProcessMessenger&) = delete;

  BinaryMessenger& libraryEnd();
  BinaryMessenger& hostEnd();

 private:
  struct Handlers;
  class End;
  std::shared_ptr<Handlers> handlers_;
  std::unique_ptr<End> library_;
  std::unique_ptr<End> host_;
};

}  // namespace engine
