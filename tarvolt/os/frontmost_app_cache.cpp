/*
 * Caches the frontmost application per window class. resolve answers a resolved class at once. For
 * a new class it queues the reply and starts one background task, which runs both lookups and
 * posts the result back to the UI thread through context_, where every queued reply is called.
 * clear drops resolved classes so they are looked up afresh.
 */
#include "tarvolt/os/frontmost_app_cache.h"

#include "foundation/async/thread_check.h"

namespace tarvolt {

FrontmostAppCache::FrontmostAppCache(Lookup lookup)
    : lookup_(std::make_shared<Lookup>(std::move(lookup))) {
  // One thread keeps the lookup calls one at a time, as Lookup requires.
  pool_.setMaxThreadCount(1);
}

FrontmostAppCache::~FrontmostAppCache() {
  // clear drops tasks not yet started; waitForDone lets a running one finish before the members go
  // away.
  pool_.clear();
  pool_.waitForDone();
}

void FrontmostAppCache::resolve(unsigned long window, const QString& wmClass,
                                FrontmostReply reply) {
  foundation::assertOnUiThread("FrontmostAppCache::resolve");
  if (wmClass.isEmpty()) {
    reply({});
    return;
  }
  Known& known = known_[wmClass];
  if (known.resolved) {
    reply(known.app);
    return;
  }
  known.waiting.push_back(std::move(reply));
  // Only the first waiter starts a task; later requests for the same class just join its list.
  if (known.waiting.size() > 1) return;
  // The icon is read with the entry, so that the first copy from an
  // application already carries it.
  pool_.start([this, lookup = lookup_, wmClass, window]() {
    std::optional<DesktopEntry> entry = lookup->entryOf(wmClass);
    std::optional<std::string> icon = lookup->iconOf(window, entry);
    QMetaObject::invokeMethod(
        &context_,
        [this, wmClass, entry, icon = std::move(icon)]() {
          Known& k = known_[wmClass];
          k.resolved = true;
          // Without an entry, the class itself serves as both id and name.
          k.app.bundleId = entry ? entry->id.toStdString() : wmClass.toStdString();
          k.app.name =
              entry && !entry->name.isEmpty() ? entry->name.toStdString() : wmClass.toStdString();
          k.app.icon = icon;
          const FrontmostApplication app = k.app;
          // An answer may call back into us.
          for (auto& r : std::exchange(k.waiting, {})) r(app);
        },
        Qt::QueuedConnection);
  });
}

std::optional<std::string> FrontmostAppCache::knownId(const QString& wmClass) const {
  const auto it = known_.find(wmClass);
  if (it == known_.end() || !it->second.resolved) return std::nullopt;
  return it->second.app.bundleId;
}

void FrontmostAppCache::clear() {
  foundation::assertOnUiThread("FrontmostAppCache::clear");
  // Classes still being resolved keep their waiting answers.
  std::erase_if(known_, [](const auto& entry) { return entry.second.resolved; });
}

}  // namespace tarvolt
