/*
 * Runs a whole sign-in through real parts wired in one process, against a test backend. A second
 * claim on the same folder carries the callback link over the single-instance socket to the
 * primary. The primary's link handler passes it to the deep-link plug-in, and the channel client
 * puts it on the backend client's incoming-link stream. That finishes the code exchange that
 * signInWithGitHub awaits. The checks then cover the authorize request, the token request and its
 * verifier, and what is stored in the encrypted and the raw preferences. A second test checks the
 * channel client alone: the launch link on request, and later links on its stream.
 */
#include <gtest/gtest.h>

#include <future>

#include "corvane/core/services/secure_storage/prefs_secure_storage_service.h"
#include "corvane/core/storage/encrypted_preferences.h"
#include "corvane/core/storage/encrypted_supabase_storage.h"
#include "corvane/features/auth/data/datasources/supabase_auth_data_source.h"
#include "corvane/features/auth/data/repositories/auth_repository_impl.h"
#include "engine/messenger/in_process_messenger.h"
#include "platform/deep_links/channel_deep_link_client.h"
#include "sdk/backend/pkce.h"
#include "tarvolt/deep_link_plugin.h"
#include "tarvolt/single_instance.h"
#include "tests/fakes/in_memory_preferences.h"
#include "tests/fakes/test_backend.h"
#include "tests/support/temp_dir.h"

using namespace corvane;
using foundation::Json;
using test_support::FakeBackend;

// The browser's redirect comes back as a second launch's link: over the real single-instance
// socket, the host's deep-link plug-in and channel, to the backend client's exchange.
TEST(SignInRoundTrip, TheCallbackOfASecondLaunchSignsTheUserIn) {
  test_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.file("runtime/tarvolt"));
  tarvolt::SingleInstance primary(folder);
  // This instance must be primary so that the later launch becomes secondary and hands its link
  // over.
  ASSERT_EQ(primary.claim(std::nullopt), tarvolt::SingleInstance::Role::primary);
  engine::InProcessMessenger messenger;
  tarvolt::DeepLinkPlugin plugin(std::nullopt);
  plugin.attach(messenger.hostEnd());
  // Each forwarded link goes to the plug-in together with its receipt, so the plug-in decides when
  // the receipt is taken.
  primary.setLinkHandler([&](const QString& link, tarvolt::LinkReceipt receipt) {
    plugin.handleLink(link.toStdString(), std::move(receipt));
  });
  platform::ChannelDeepLinkClient links(messenger.libraryEnd());
  // Waiting for isListening before any link arrives means the plug-in has a listener to deliver
  // to.
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return plugin.isListening(); }));

  auto rawPrefs = std::make_shared<platform::InMemoryPreferences>();
  // Keys and values written through prefs reach rawPrefs encrypted, which the loop further down
  // checks.
  auto prefs = std::make_shared<EncryptedPreferences>(rawPrefs, "tarvolt-dev-key!");
  test_support::TestBackend backend;
  auto options = backend.options();
  options.sessionStorage = std::make_shared<EncryptedSupabaseStorage>(prefs);
  // The client reads callbacks from this stream, so the deep link is what completes the exchange.
  options.incomingLinks = links.linkStream();
  backend.client = std::make_shared<sdk::backend::BackendClient>(options);
  foundation::runUntilDone(backend.client->initialize());
  auto secure = std::make_shared<PrefsSecureStorageService>(prefs);
  auto repository = std::make_shared<AuthRepositoryImpl>(
      std::make_shared<SupabaseAuthDataSource>(backend.client, secure, backend.clock));

  // Starts the sign-in; the authorize URL it opens is recorded in backend.opened, and the task
  // then waits for the callback.
  auto signIn = repository->signInWithGitHub();
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return !backend.opened.empty(); }));
  const QUrlQuery authorize(backend.opened[0]);
  EXPECT_EQ(backend.opened[0].path(), "/auth/v1/authorize");
  EXPECT_EQ(authorize.queryItemValue("provider"), "github");
  EXPECT_EQ(authorize.queryItemValue("redirect_to", QUrl::FullyDecoded), "tarvolt://auth-callback");
  EXPECT_EQ(authorize.queryItemValue("code_challenge_method"), "s256");
  // Primes the server to accept this code with the challenge from the authorize request, and to
  // answer with this user.
  backend.server.expectSignIn("round-trip-code", backend.lastChallenge(),
                              {"user-ada", "ada@example.com", Json{{"name", "ada"}}});

  // The second launch waits for the running one to take its link, as its own process would.
  auto second = std::async(std::launch::async, [&folder]() {
    // Runs on another thread because claim blocks until the primary answers, and the primary's
    // answer needs this thread's loop.
    tarvolt::SingleInstance launch(folder);
    return launch.claim(QString("tarvolt://auth-callback?code=round-trip-code"));
  });
  // Running this thread's loop here is also what lets the second launch's link be taken.
  const User user = foundation::runUntilDone(std::move(signIn));
  ASSERT_TRUE(FakeBackend::waitFor(
      [&]() { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(second.get(), tarvolt::SingleInstance::Role::secondary);
  EXPECT_EQ(user.id, "user-ada");
  EXPECT_EQ(user.displayName, "ada");

  const auto exchange = backend.server.requestsTo("/auth/v1/token").at(0);
  EXPECT_EQ(exchange.json()["auth_code"], "round-trip-code");
  // The verifier sent to the token endpoint must hash to the challenge sent at authorize, which
  // ties both requests to one PKCE pair.
  EXPECT_EQ(sdk::backend::Pkce::challenge(exchange.json()["code_verifier"]),
            backend.lastChallenge());

  // The session, encrypted under its key; the identity records beside it.
  foundation::flushEvents();
  // Read back through the decrypting prefs under the session key.
  const auto session = prefs->getString(EncryptedSupabaseStorage::kSessionKey);
  ASSERT_TRUE(session);
  EXPECT_EQ(Json::parse(*session)["access_token"], "access-1");
  // No raw entry may contain the storage key name or the token in clear.
  for (const auto& [key, value] : rawPrefs->entries()) {
    EXPECT_EQ(key.find("supabase"), std::string::npos) << "keys are encrypted";
    EXPECT_EQ(value.find("access-1"), std::string::npos) << "values are encrypted";
  }
  EXPECT_EQ(prefs->getString("tarvolt.auth_token"), "access-1");
  EXPECT_EQ(prefs->getString("tarvolt.user_id"), "user-ada");
  EXPECT_EQ(prefs->getString("tarvolt.user_email"), "ada@example.com");

  std::vector<User> late;
  // A listener added after sign-in still receives the current user.
  auto listener = repository->authStateChanges().listen([&](const User& u) { late.push_back(u); });
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return !late.empty(); }));
  EXPECT_EQ(late[0].id, "user-ada");
  // If the server recorded any problem, the first one is printed as the failure message.
  EXPECT_TRUE(backend.server.problems().empty()) << backend.server.problems().front();
}

TEST(ChannelDeepLinkClient, AsksTheHostForTheLaunchLinkAndListens) {
  engine::InProcessMessenger messenger;
  // Built with a launch link, which getInitialLink must return.
  tarvolt::DeepLinkPlugin plugin(std::string("tarvolt://launch?code=x"));
  plugin.attach(messenger.hostEnd());
  platform::ChannelDeepLinkClient links(messenger.libraryEnd());
  std::vector<std::string> received;
  auto listener = links.linkStream().listen([&](const std::string& l) { received.push_back(l); });
  EXPECT_EQ(foundation::runUntilDone(links.getInitialLink()), "tarvolt://launch?code=x");
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return plugin.isListening(); }));
  // A link handled after listening starts goes to the stream, not to the initial link.
  plugin.handleLink("tarvolt://later");
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return !received.empty(); }));
  EXPECT_EQ(received, std::vector<std::string>{"tarvolt://later"});
}
