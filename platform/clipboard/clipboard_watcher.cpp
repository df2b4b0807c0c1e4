/*
 * Holds the listener list the clipboard watchers share. Subclasses call notify on each change,
 * which has ListenerList::tell call onClipboardChanged on the registered listeners.
 */
#include "platform/clipboard/clipboard_watcher.h"

namespace platform {

void ListeningClipboardWatcher::addListener(ClipboardListener* listener) {
  listeners_.add(listener);
}

void ListeningClipboardWatcher::removeListener(ClipboardListener* listener) {
  listeners_.remove(listener);
}

void ListeningClipboardWatcher::notify() {
  listeners_.tell([](ClipboardListener* l) { l->onClipboardChanged(); });
}

}  // namespace platform
