/*
 * Asks the host over a method channel for the frontmost application and builds it from two disk
 * caches. getFrontmostApp wraps query and turns any failure into a logged record and an empty
 * result. query checks the reply's shape, stores a first icon and a first name under the bundle
 * id, reads the model back, and keeps the result in recent_ for kRecentFor.
 */
#include "corvane/core/platform/source_app/method_channel_source_app_provider.h"

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

// Returns a reference into the reply, so it is valid only while the reply lives.
const std::string& requiredText(const engine::EncodableValue& reply, const char* key) {
  const engine::EncodableValue* v = reply.find(key);
  if (!v || !v->isString())
    throw foundation::Exception(std::string("\"") + key + "\" is missing or not a text");
  return v->asString();
}

}  // namespace

MethodChannelSourceAppProvider::MethodChannelSourceAppProvider(
    std::shared_ptr<CacheService<SourceAppModel>> sourceAppCache,
    std::shared_ptr<CacheService<foundation::Bytes>> iconCache,
    std::shared_ptr<foundation::Clock> clock)
    : sourceAppCache_(std::move(sourceAppCache)),
      iconCache_(std::move(iconCache)),
      clock_(std::move(clock)),
      channel_("tarvolt/frontmost_app") {}

MethodChannelSourceAppProvider::MethodChannelSourceAppProvider(
    std::shared_ptr<CacheService<SourceAppModel>> sourceAppCache,
    std::shared_ptr<CacheService<foundation::Bytes>> iconCache, engine::BinaryMessenger& messenger,
    std::shared_ptr<foundation::Clock> clock)
    : sourceAppCache_(std::move(sourceAppCache)),
      iconCache_(std::move(iconCache)),
      clock_(std::move(clock)),
      channel_("tarvolt/frontmost_app", messenger) {}

// The catch covers channel failures, malformed replies and cache errors alike, so every failure
// becomes an empty result.
QCoro::Task<std::optional<SourceApp>> MethodChannelSourceAppProvider::getFrontmostApp() {
  try {
    auto q = query();
    auto app = co_await std::move(q);
    co_return app;
  } catch (...) {
    auto e = std::current_exception();
    foundation::LogRecord record;
    record.level = foundation::LogLevel::severe;
    record.name = "getFrontmostApp";
    record.area = "clipboard";
    record.message = "MethodChannelSourceAppProvider";
    record.error = "Error getting frontmost app: " + foundation::errorText(e);
    record.stackTrace = foundation::stackTraceOf(e);
    foundation::logRecord(std::move(record));
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<SourceApp>> MethodChannelSourceAppProvider::query() {
  auto call = channel_.invokeMethod("get");
  const engine::EncodableValue reply = co_await std::move(call);
  // A null reply means the host knows no frontmost application.
  if (reply.isNull()) co_return std::nullopt;
  if (!reply.isMap()) throw foundation::Exception("The reply is not a map: " + reply.toString());
  const std::string bundleId = requiredText(reply, "bundle_id");

  const engine::EncodableValue* icon = reply.find("icon");
  const bool offersIcon = icon && !icon->isNull();
  if (offersIcon && !icon->isString()) throw foundation::Exception("\"icon\" is not a text");
  // What the caches gave a moment ago, unless this reply brings a first icon to store.
  const foundation::DateTime now = clock_->now();
  // A recent entry is reused only while unexpired and when it has an icon or none is offered; an
  // iconless entry is dropped once a reply brings an icon, so that icon gets stored.
  if (auto it = recent_.find(bundleId); it != recent_.end()) {
    if (!now.isAfter(it->second.until) && (!offersIcon || it->second.app.icon)) {
      SourceApp kept = it->second.app;  // returned by moving
      co_return kept;
    }
    recent_.erase(it);
  }
  if (offersIcon) {
    auto lookup = iconCache_->get(bundleId);
    auto cached = co_await std::move(lookup);
    // A live icon stays: a changed icon arrives only once the old one expires.
    if (!cached) {
      // Decoding runs only when no live icon is cached, so bad Base64 goes unnoticed while one is.
      auto bytes = foundation::base64Decode(icon->asString());
      if (!bytes) throw foundation::Exception("\"icon\" is not valid Base64");
      auto store = iconCache_->put(std::move(*bytes), bundleId, kIconTtl);
      co_await std::move(store);
    }
  }

  auto lookup = sourceAppCache_->get(bundleId);
  auto model = co_await std::move(lookup);
  if (!model) {
    // "name" is required only when no model is cached, so a cached application's reply may omit
    // it.
    SourceAppModel fresh{bundleId, requiredText(reply, "name"), std::nullopt};
    auto store = sourceAppCache_->put(std::move(fresh), bundleId, kNameTtl);
    co_await std::move(store);
    auto again = sourceAppCache_->get(bundleId);
    model = co_await std::move(again);
  }
  if (!model) co_return std::nullopt;
  SourceApp app = model->toEntity();
  if (!app.isValid()) co_return std::nullopt;
  // Clearing everything at 16 entries keeps the map at no more than 16 bundle ids.
  if (recent_.size() >= 16) recent_.clear();
  recent_.insert_or_assign(bundleId, Recent{app, now.add(kRecentFor)});
  co_return app;
}

}  // namespace corvane
