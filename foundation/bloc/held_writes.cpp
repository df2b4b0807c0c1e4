/*
 * Keeps a registry of flush callbacks held weakly, so dropping a token ends its registration
 * without an explicit unregister call.
 */
#include "foundation/bloc/held_writes.h"

#include <vector>

namespace foundation {

namespace {
std::vector<std::weak_ptr<std::function<void()>>>& heldWrites() {
  static auto* held = new std::vector<std::weak_ptr<std::function<void()>>>();
  return *held;
}
}  // namespace

std::shared_ptr<void> holdWrites(std::function<void()> flush) {
  auto token = std::make_shared<std::function<void()>>(std::move(flush));
  auto& held = heldWrites();
  // Expired entries are pruned on each registration, so the list does not grow with dropped
  // holders.
  std::erase_if(held, [](const auto& weak) { return weak.expired(); });
  held.push_back(token);
  return token;
}

void flushHeldWrites() {
  // A copy: a flush may register or drop holders.
  const auto held = heldWrites();
  for (const auto& weak : held)
    if (auto flush = weak.lock()) (*flush)();
}

}  // namespace foundation
