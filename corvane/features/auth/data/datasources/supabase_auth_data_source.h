#pragma once

#include <memory>
#include <optional>

#include "corvane/core/services/secure_storage/secure_storage_service.h"
#include "corvane/features/auth/data/datasources/auth_data_source.h"
#include "foundation/async/clock.h"
#include "foundation/stream/subscription.h"
#include "sdk/backend/backend_client.h"

namespace corvane {

// AuthDataSource over the backend client, keeping the identity records ("auth_token",
// "user_id", "user_email") in the secure storage. UI thread only.
class SupabaseAuthDataSource : public AuthDataSource {
 public:
  static constexpr const char* kRedirect = "tarvolt://auth-callback";
  static constexpr auto kSignInWait = std::chrono::seconds(120);

  SupabaseAuthDataSource(std::shared_ptr<sdk::backend::BackendClient> client,
                         std::shared_ptr<SecureStorageService> storage,
                         std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

  foundation::Stream<std::optional<UserModel>> authStateChanges() override;
  QCoro::Task<std::optional<UserModel>> getCurrentUser() override;
  QCoro::Task<void> signOut() override;
  QCoro::Task<std::optional<UserModel>> signInWithGitHub() override;

  // Whether a sign-in waits for its session now.
  bool isWaiting() const { return waiting_.isActive(); }

 private:
  QCoro::Task<std::optional<UserModel>> runSignIn();
  QCoro::Task<void> storeUserData(std::optional<sdk::backend::BackendUser> user);
  void clearLocalData();

  std::shared_ptr<sdk::backend::BackendClient> client_;
  std::shared_ptr<SecureStorageService> storage_;
  std::shared_ptr<foundation::Clock> clock_;
  // The subscription of the sign-in that waits for its session.
  foundation::Subscription waiting_;
};

}  // namespace corvane
