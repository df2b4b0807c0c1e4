#include "platform/clipboard/clipboard_watcher.h"

#include <algorithm>

namespace platform {

void ListeningClipboardWatcher::addListener(ClipboardListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void ListeningClipboardWatcher::removeListener(ClipboardListener* listener) {
  std::erase(listeners_, listener);
}

void ListeningClipboardWatcher::notify() {
  // A listener may remove itself while being told.
  const auto targets = listeners_;
  for (ClipboardListener* l : targets)
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
      l->onClipboardChanged();
}

}  // namespace platform
