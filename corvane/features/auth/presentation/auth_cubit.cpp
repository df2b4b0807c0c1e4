#include "corvane/features/auth/presentation/auth_cubit.h"

#include "corvane/core/observability/observability.h"
#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

foundation::Json optionalText(const std::optional<std::string>& text) {
  return text ? foundation::Json(*text) : foundation::Json(nullptr);
}

foundation::Json optionalTime(const std::optional<foundation::DateTime>& time) {
  return time ? foundation::Json(time->toIso8601String()) : foundation::Json(nullptr);
}

std::optional<std::string> readText(const foundation::Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw foundation::Exception(std::string("\"") + key + "\" is not a text");
  return it->get<std::string>();
}

std::optional<foundation::DateTime> readTime(const foundation::Json& json, const char* key) {
  auto text = readText(json, key);
  if (!text) return std::nullopt;
  return foundation::DateTime::parse(*text);
}

// The user's JSON form, the one the sign-in data layer gives its user model.
foundation::Json userToJson(const User& user) {
  return foundation::Json{{"id", user.id},
                          {"email", optionalText(user.email)},
                          {"display_name", optionalText(user.displayName)},
                          {"phone", optionalText(user.phone)},
                          {"user_metadata", user.metadata ? *user.metadata : nullptr},
                          {"created_at", optionalTime(user.createdAt)},
                          {"last_sign_in_at", optionalTime(user.lastSignInAt)}};
}

User userFromJson(const foundation::Json& json) {
  if (!json.is_object()) throw foundation::Exception("the user is not a map");
  auto id = json.find("id");
  if (id == json.end() || !id->is_string()) throw foundation::Exception("\"id\" is not a text");
  User user;
  user.id = id->get<std::string>();
  user.email = readText(json, "email");
  user.displayName = readText(json, "display_name");
  user.phone = readText(json, "phone");
  if (auto m = json.find("user_metadata"); m != json.end() && !m->is_null()) {
    if (!m->is_object()) throw foundation::Exception("\"user_metadata\" is not a map");
    user.metadata = *m;
  }
  user.createdAt = readTime(json, "created_at");
  user.lastSignInAt = readTime(json, "last_sign_in_at");
  return user;
}

ErrorDetails message(std::string text) { return ErrorDetails(std::move(text)); }

}  // namespace

AuthCubit::AuthCubit(std::shared_ptr<AuthRepository> repository)
    : HydratedCubit("AuthCubit", AuthState{}), repository_(std::move(repository)) {
  hydrate();
  initializeAuthState();
}

AuthCubit::~AuthCubit() = default;

void AuthCubit::emitIfOpen(AuthState next) {
  // Work that ends after close has no one left to tell.
  if (!isClosed()) emit(std::move(next));
}

void AuthCubit::initializeAuthState() {
  authSubscription_.cancel();
  authSubscription_ = repository_->authStateChanges().listen(
      [this](const User& user) { onAuthStateChanged(user); },
      [this](std::exception_ptr e) {
        foundation::Log().info("Auth state change error: " + foundation::errorText(e));
        emitIfOpen(
            state().copyWith({.user = state().user.toError(message("Authentication state error: " +
                                                                   foundation::errorText(e)))}));
      });
  foundation::detach(checkAuthStatus(), "AuthCubit.checkAuthStatus", "AuthCubit");
}

QCoro::Task<void> AuthCubit::checkAuthStatus() {
  auto alive = aliveToken();
  std::exception_ptr error;
  try {
    auto ask = repository_->getCurrentUser();
    User user = co_await std::move(ask);
    if (alive.expired()) co_return;
    if (!user.isAnonymous()) {
      emitIfOpen(state().copyWith({.user = state().user.toSuccess(user)}));
    } else {
      emitIfOpen(state().copyWith({.user = wrapInitial(User::anonymous())}));
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (!error || alive.expired()) co_return;
  emitIfOpen(state().copyWith(
      {.user = state().user.toError(message("Failed to check authentication status"))}));
  Observability::report(error, std::nullopt, foundation::Json{{"operation", "check_auth_status"}});
}

void AuthCubit::onAuthStateChanged(const User& user) {
  if (!user.isAnonymous()) {
    emitIfOpen(state().copyWith({.user = state().user.toSuccess(user)}));
    foundation::detach(Observability::setUser(user.id, user.email), "Observability.setUser");
    Observability::note("User authenticated", "auth");
  } else {
    emitIfOpen(state().copyWith({.user = wrapInitial<User>()}));
    foundation::detach(Observability::clearUser(), "Observability.clearUser");
    Observability::note("User signed out", "auth");
  }
}

QCoro::Task<void> AuthCubit::signInWithGitHub() {
  auto alive = aliveToken();
  emitIfOpen(state().copyWith({.user = state().user.toLoading()}));
  Observability::note("Initiating GitHub sign-in", "auth");
  std::exception_ptr error;
  try {
    auto signIn = repository_->signInWithGitHub();
    User user = co_await std::move(signIn);
    if (alive.expired()) co_return;
    if (!user.isAnonymous()) {
      emitIfOpen(state().copyWith({.user = state().user.toSuccess(user)}));
      Observability::note("GitHub sign-in successful", "auth");
    } else {
      emitIfOpen(state().copyWith(
          {.user = wrapError(User::anonymous(), message("GitHub sign in was cancelled or "
                                                        "failed"))}));
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (!error || alive.expired()) co_return;
  emitIfOpen(state().copyWith(
      {.user = wrapError(User::anonymous(), message("Failed to sign in with GitHub: " +
                                                    foundation::errorText(error)))}));
  Observability::report(error, std::nullopt, foundation::Json{{"operation", "github_signin"}});
  Observability::note("GitHub sign-in failed", "auth", ObservabilityLevel::error);
}

QCoro::Task<void> AuthCubit::requestLogout() {
  emitIfOpen(state().copyWith({.logoutRequest = std::optional<bool>(true)}));
  co_return;
}

QCoro::Task<void> AuthCubit::cancelLogout() {
  emitIfOpen(state().copyWith({.logoutRequest = std::optional<bool>(false)}));
  co_return;
}

QCoro::Task<void> AuthCubit::signOut() {
  auto alive = aliveToken();
  emitIfOpen(state().copyWith({.logoutResult = state().logoutResult.toLoading()}));
  std::exception_ptr error;
  try {
    auto out = repository_->signOut();
    co_await std::move(out);
    if (alive.expired()) co_return;
    emitIfOpen(state().copyWith({.logoutResult = state().logoutResult.toSuccess(std::nullopt)}));
  } catch (...) {
    error = std::current_exception();
  }
  if (!error || alive.expired()) co_return;
  // The user follows through the sign-in stream, not from here.
  emitIfOpen(state().copyWith({.logoutResult = state().logoutResult.toError(message(
                                   "Failed to sign out: " + foundation::errorText(error)))}));
  Observability::report(error, foundation::stackTraceOf(error),
                        foundation::Json{{"operation", "signout"}});
}

void AuthCubit::clearState() { emitIfOpen(AuthState::signedOut()); }

void AuthCubit::close() {
  authSubscription_.cancel();
  HydratedCubit::close();
}

std::optional<AuthState> AuthCubit::fromJson(const foundation::Json& json) {
  try {
    AuthState restored;
    if (auto it = json.find("user"); it != json.end() && !it->is_null())
      restored.user = wrapInitial(userFromJson(*it));
    return restored;
  } catch (...) {
    foundation::Log().info("Error deserializing auth state: " +
                           foundation::errorText(std::current_exception()));
    return std::nullopt;
  }
}

std::optional<foundation::Json> AuthCubit::toJson(const AuthState& state) {
  try {
    const auto& user = state.user.value();
    return foundation::Json{{"user", user ? userToJson(*user) : foundation::Json(nullptr)}};
  } catch (...) {
    foundation::Log().info("Error serializing auth state: " +
                           foundation::errorText(std::current_exception()));
    return std::nullopt;
  }
}

}  // namespace corvane
