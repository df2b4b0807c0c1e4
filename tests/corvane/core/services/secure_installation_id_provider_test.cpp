#include "corvane/core/services/device_id_provider/secure_installation_id_provider.h"

#include <gtest/gtest.h>

#include <regex>

#include "corvane/core/observability/observability.h"
#include "corvane/core/services/device_id_provider/uuid_v4.h"
#include "corvane/core/services/secure_storage/prefs_secure_storage_service.h"
#include "foundation/async/event_loop.h"
#include "platform/prefs/in_memory_preferences.h"

namespace corvane {
namespace {

using foundation::runUntilDone;
using Failure = platform::InMemoryPreferences::Failure;

struct RecordingObservability : ObservabilityService {
  std::vector<std::string> breadcrumbs;
  std::vector<std::string> exceptions;
  QCoro::Task<void> captureException(std::exception_ptr e, std::optional<foundation::Json> hint,
                                     std::optional<foundation::StackTrace>) override {
    exceptions.push_back(foundation::errorText(e) + (hint ? " with hint" : ""));
    co_return;
  }
  QCoro::Task<void> addBreadcrumb(std::string message, std::optional<std::string>,
                                  ObservabilityLevel) override {
    breadcrumbs.push_back(message);
    co_return;
  }
  QCoro::Task<void> setUser(std::string, std::optional<std::string>,
                            std::optional<foundation::Json>) override {
    co_return;
  }
  QCoro::Task<void> clearUser() override { co_return; }
  QCoro::Task<void> close() override { co_return; }
};

class InstallationId : public ::testing::Test {
 protected:
  void SetUp() override { Observability::setService(observability); }
  void TearDown() override { Observability::setService(nullptr); }

  std::string get() { return runUntilDone(provider.getInstallationId()); }
  std::optional<std::string> storedUnder(const std::string& keyText) {
    return encrypted->getString(keyText);
  }

  std::shared_ptr<RecordingObservability> observability =
      std::make_shared<RecordingObservability>();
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
  EXPECT_EQ(storedUnder("tarvolt.tarvolt.installation_id"), "id-1");
  EXPECT_EQ(storedUnder("tarvolt.installation_id"), std::nullopt);
  EXPECT_EQ(observability->breadcrumbs,
            std::vector<std::string>(2, "Fetching installation ID from secure storage"));
  EXPECT_TRUE(observability->exceptions.empty());
}

TEST_F(InstallationId, AnEmptyStoredIdIsReplaced) {
  runUntilDone(encrypted->setString("tarvolt.tarvolt.installation_id", ""));
  EXPECT_EQ(get(), "id-1");
  EXPECT_EQ(storedUnder("tarvolt.tarvolt.installation_id"), "id-1");
}

TEST_F(InstallationId, FailingPreferencesGiveFreshUnsavedIdsAndAReport) {
  for (Failure failure : {Failure::throwing, Failure::refusing}) {
    SCOPED_TRACE(int(failure));
    prefs->setFailure(failure);
    const std::string first = get();
    const std::string second = get();
    EXPECT_NE(first, second);
    prefs->setFailure(Failure::none);
    EXPECT_TRUE(prefs->entries().empty());
    ASSERT_EQ(observability->exceptions.size(), 2u);
    EXPECT_EQ(observability->exceptions[0].find("with hint"), std::string::npos);
    observability->exceptions.clear();
  }
  // The next call tries the storage again.
  const std::string kept = get();
  EXPECT_EQ(storedUnder("tarvolt.tarvolt.installation_id"), kept);
}

TEST(UuidV4, HasTheVersionAndVariantBits) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::string a = makeUuidV4();
  EXPECT_TRUE(std::regex_match(a, form)) << a;
  EXPECT_NE(a, makeUuidV4());
}

}  // namespace
}  // namespace corvane
