/*
 * Builds the process-wide backend client at start-up and reports whether a usable one exists.
 * initializeSupabase fills in a default URL opener and deep-link source. It wires session storage,
 * browser opening and incoming links into the options, awaits the client's initialisation, and
 * only then publishes the client as the shared instance.
 */
#include "corvane/core/network/backend_setup.h"

#include "corvane/core/storage/encrypted_supabase_storage.h"
#include "foundation/di/service_locator.h"
#include "platform/deep_links/channel_deep_link_client.h"
#include "platform/url_launcher/qt_url_opener.h"

namespace corvane {

QCoro::Task<std::shared_ptr<sdk::backend::BackendClient>> initializeSupabase(
    std::shared_ptr<EncryptedPreferences> preferences, sdk::backend::BackendOptions options,
    std::shared_ptr<platform::UrlOpener> opener, std::shared_ptr<platform::DeepLinkClient> links) {
  if (!opener) opener = std::make_shared<platform::QtUrlOpener>();
  if (!links) links = platform::ChannelDeepLinkClient::instance();
  options.sessionStorage = std::make_shared<EncryptedSupabaseStorage>(std::move(preferences));
  // The lambda holds its own shared pointer, so the opener lives as long as the options' callback.
  options.openUrl = [opener](QUrl url) { return opener->openUrl(std::move(url)); };
  options.incomingLinks = links->linkStream();
  auto client = std::make_shared<sdk::backend::BackendClient>(std::move(options));
  auto initializing = client->initialize();
  co_await std::move(initializing);
  // Published only after initialize() has completed, so code reading the instance never sees a
  // half-initialised client. If initialisation throws, nothing is published.
  sdk::backend::BackendClient::setInstance(client);
  co_return client;
}

bool backendConfigured() {
  auto& locator = foundation::getIt();
  if (!locator.isRegistered<sdk::backend::BackendClient>()) return false;
  try {
    return locator.get<sdk::backend::BackendClient>()->isEnabled();
  } catch (...) {
    return false;  // start-up has not made the client
  }
}

}  // namespace corvane
