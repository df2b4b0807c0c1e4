/*
 * Exercises initializeSupabase. It restores a session kept in encrypted preferences and installs
 * the client as the global BackendClient instance. Sign-out removes the stored session, and OAuth
 * sign-in opens the browser and completes through a deep link. The new session is then persisted.
 * Each test clears the global instance at the end so later tests don't inherit it.
 */
#include "corvane/core/network/backend_setup.h"

#include "build_settings.h"

#include <gtest/gtest.h>

#include "corvane/core/storage/encrypted_supabase_storage.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_deep_link_client.h"
#include "tests/fakes/fake_url_opener.h"
#include "tests/fakes/in_memory_preferences.h"
#include "tests/fakes/test_backend.h"

using namespace corvane;
using foundation::Json;
using test_support::FakeBackend;

namespace {
// Each test builds its own fake backend, encrypted preferences over an in-memory store, URL opener
// and deep-link client.
struct StartUp {
  test_support::TestBackend backend;
  std::shared_ptr<EncryptedPreferences> prefs = std::make_shared<EncryptedPreferences>(
      std::make_shared<platform::InMemoryPreferences>(), "tarvolt-dev-key!");
  std::shared_ptr<platform::FakeUrlOpener> opener = std::make_shared<platform::FakeUrlOpener>();
  std::shared_ptr<platform::FakeDeepLinkClient> links =
      std::make_shared<platform::FakeDeepLinkClient>();
};
}  // namespace

TEST(InitializeSupabase, RestoresTheEncryptedSessionAndFollowsTheDesktopsLinksAndBrowser) {
  StartUp setup;
  // A fake-server session is stored as JSON text under kSessionKey, as if left by an earlier run.
  const Json stored = setup.backend.server.issueSession({"user-ada", "ada@example.com", {}});
  ASSERT_TRUE(foundation::runUntilDone(
      setup.prefs->setString(EncryptedSupabaseStorage::kSessionKey, stored.dump())));
  auto client = foundation::runUntilDone(
      initializeSupabase(setup.prefs, setup.backend.options(), setup.opener, setup.links));
  EXPECT_EQ(sdk::backend::BackendClient::instance(), client);
  ASSERT_TRUE(client->auth().currentSession());
  EXPECT_EQ(client->auth().currentSession()->user->id, "user-ada");

  foundation::runUntilDone(client->auth().signOut());
  // Sign-out must delete the persisted session, not just the in-memory one.
  EXPECT_FALSE(setup.prefs->getString(EncryptedSupabaseStorage::kSessionKey));
  ASSERT_TRUE(foundation::runUntilDone(
      client->auth().signInWithOAuth("github", "tarvolt://auth-callback")));
  ASSERT_EQ(setup.opener->opened.size(), 1u);
  // The code_challenge sent in the opened URL is registered for code "c". The deep link below then
  // delivers that code for the client to exchange.
  setup.backend.server.expectSignIn(
      "c", QUrlQuery(setup.opener->opened[0]).queryItemValue("code_challenge").toStdString(),
      {"user-bob", "bob@example.com", {}});
  setup.links->addLink("tarvolt://auth-callback?code=c");
  // The exchange is asynchronous, so the test polls until a session appears.
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return client->auth().currentSession().has_value(); }));
  EXPECT_EQ(
      Json::parse(*setup.prefs->getString(EncryptedSupabaseStorage::kSessionKey))["user"]["id"],
      "user-bob");
  sdk::backend::BackendClient::setInstance(nullptr);
}

TEST(InitializeSupabase, WithoutBuildSettingsTheBackendIsOff) {
  // Skipped when both the URL and the key are non-empty.
  if (*build_settings::kBackendUrl != '\0' && *build_settings::kBackendPublishableKey != '\0')
    GTEST_SKIP() << "this build has a backend";
  StartUp setup;
  foundation::CapturingLogSink log;
  auto client = foundation::runUntilDone(initializeSupabase(
      setup.prefs, sdk::backend::BackendOptions::fromBuildSettings(), setup.opener, setup.links));
  // A client is still returned, but disabled, with one log line saying so.
  EXPECT_FALSE(client->isEnabled());
  EXPECT_EQ(log.matching("The backend is off").size(), 1u);
  std::vector<bool> signedIn;
  auto s = client->auth().onAuthStateChange().listen(
      [&](const sdk::backend::AuthState& state) { signedIn.push_back(state.session.has_value()); });
  foundation::flushEvents();
  // After events flush, listeners get exactly one signed-out state.
  EXPECT_EQ(signedIn, std::vector<bool>{false});
  sdk::backend::BackendClient::setInstance(nullptr);
}
