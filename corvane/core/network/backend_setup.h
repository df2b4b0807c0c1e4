#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "corvane/core/storage/encrypted_preferences.h"
#include "platform/deep_links/deep_link_client.h"
#include "platform/url_launcher/url_opener.h"
#include "sdk/backend/backend_client.h"

namespace corvane {

// Start-up's backend step: the client with the project URL and key of the build (PKCE; the
// session kept by a new EncryptedSupabaseStorage over the opened encrypted preferences; the
// browser and the deep links of the desktop), initialised and made the process-wide client.
// Never waits for the network: a stored session is refreshed in the background.
QCoro::Task<std::shared_ptr<sdk::backend::BackendClient>> initializeSupabase(
    std::shared_ptr<EncryptedPreferences> preferences,
    sdk::backend::BackendOptions options = sdk::backend::BackendOptions::fromBuildSettings(),
    std::shared_ptr<platform::UrlOpener> opener = nullptr,
    std::shared_ptr<platform::DeepLinkClient> links = nullptr);

// Whether this build has a backend to sign in to and sync with: the locator's client is on
// (false before start-up has made it).
bool backendConfigured();

}  // namespace corvane
