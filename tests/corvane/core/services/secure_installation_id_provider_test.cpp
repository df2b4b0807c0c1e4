/*
 * Tests the secure installation id provider over secure storage backed by encrypted in-memory
 * preferences. Its id maker counts its calls, so new ids read id-1, id-2 and so on. The fixture's
 * get runs one lookup to completion, and storedUnder reads the encrypted preferences directly, so
 * a test can see which key the provider wrote. Failures are injected into the in-memory
 * preferences, and the scoped observability fake records breadcrumbs and captured reports.
 */
#include "corvane/core/services/device_id_provider/secure_installation_id_provider.h"

#include <gtest/gtest.h>

#include "corvane/core/observability/observability.h"
#include "corvane/core/services/secure_storage/prefs_secure_storage_service.h"
#include "foundation/async/event_loop.h"
#include "tests/fakes/in_memory_preferences.h"
#include "tests/fakes/recording_observability_service.h"

namespace corvane {
namespace {

using foundation::runUntilDone;
using Failure = platform::InMemoryPreferences::Failure;

class InstallationId : public ::testing::Test {
 protected:
  std::string get() { return runUntilDone(provider.getInstallationId()); }
  std::optional<std::string> storedUnder(const std::string& keyText) {
    return encrypted->getString(keyText);
  }

  test_fakes::ScopedObservability observability;
  std::shared_ptr<platform::InMemoryPreferences> prefs =
      std::make_shared<platform::InMemoryPreferences>();
  std::shared_ptr<EncryptedPreferences> encrypted =
      std::make_shared<EncryptedPreferences>(prefs, "Tarvolt-Test-Key");
  int made = 0;
  SecureInstallationIdProvider provider{std::make_shared<PrefsSecureStorageService>(encrypted),
                                        [this] { return "id-" + std::to_string(++made); }};
};

TEST_F(InstallationId, IsMadeOnceAndStoredUnderTheDoublyPrefixedKey) {
  EXPECT_EQ(get(), "id-1");
  EXPECT_EQ(get(), "id-1");
  // Only the doubly prefixed key is written; the singly prefixed key stays unset.
  EXPECT_EQ(storedUnder("tarvolt.tarvolt.installation_id"), "id-1");
  EXPECT_EQ(storedUnder("tarvolt.installation_id"), std::nullopt);
  EXPECT_EQ(observability->breadcrumbMessages(),
            std::vector<std::string>(2, "Fetching installation ID from secure storage"));
  EXPECT_TRUE(observability->captures.empty());
}

TEST_F(InstallationId, AnEmptyStoredIdIsReplaced) {
  // A stored empty string counts as no id, so the maker runs and its id overwrites the empty
  // value.
  runUntilDone(encrypted->setString("tarvolt.tarvolt.installation_id", ""));
  EXPECT_EQ(get(), "id-1");
  EXPECT_EQ(storedUnder("tarvolt.tarvolt.installation_id"), "id-1");
}

TEST_F(InstallationId, FailingPreferencesGiveFreshUnsavedIdsAndAReport) {
  // Both failure modes, throwing and refusing, are tried. With either one, each call makes an id
  // that is never saved, so two calls differ, nothing lands in the preferences, and each call adds
  // one captured report without a hint.
  for (Failure failure : {Failure::throwing, Failure::refusing}) {
    SCOPED_TRACE(int(failure));
    prefs->setFailure(failure);
    const std::string first = get();
    const std::string second = get();
    EXPECT_NE(first, second);
    prefs->setFailure(Failure::none);
    EXPECT_TRUE(prefs->entries().empty());
    ASSERT_EQ(observability->captures.size(), 2u);
    EXPECT_FALSE(observability->captures[0].hint);
    // The captures are cleared so the next failure mode is counted from zero.
    observability->captures.clear();
  }
  // The next call tries the storage again.
  const std::string kept = get();
  // With failures off, the id made now is saved, because the earlier failed calls left nothing to
  // read.
  EXPECT_EQ(storedUnder("tarvolt.tarvolt.installation_id"), kept);
}

}  // namespace
}  // namespace corvane
