/*
 * Implements the backend settings source over RemoteSyncClient on the "user_settings" table, keyed
 * by "user_id". Fetch and upsert are one-shot calls, and any failure in them is wrapped as a
 * NetworkException carrying the cause's text and stack trace. subscribeSettings opens a filtered
 * watch at once but starts listening to it only on the first stream() call. From then on, each
 * batch of rows is narrowed to the last row of the subscribed user, parsed, and pushed into the
 * one controller that every stream() caller shares. cancel stops that listener and closes the
 * controller.
 */
#include "corvane/features/settings/data/datasources/supabase_settings_remote_data_source.h"

#include "corvane/core/errors/exceptions.h"
#include "foundation/errors/exception.h"
#include "foundation/stream/stream_controller.h"

namespace corvane {

namespace {

// Joins the error's text and its stack trace, with one space between them, for the
// NetworkException messages below.
std::string failureText(const std::exception_ptr& error) {
  return foundation::errorText(error) + " " + foundation::stackTraceOf(error).toString();
}

// One watch of the user's row, listened to from the first read of stream().
class SupabaseSettingsRemoteSubscription : public SettingsRemoteSubscription {
 public:
  SupabaseSettingsRemoteSubscription(foundation::Stream<RemoteRows> watch, std::string userId)
      : watch_(std::move(watch)), userId_(std::move(userId)) {}

  foundation::Stream<UserSettingsModel> stream() override {
    if (!listening_) {
      listening_ = true;
      auto* models = &models_;
      listener_ = watch_.listen(
          [models, userId = userId_](const RemoteRows& rows) {
            // The table client filters by user already; a row of another user
            // that slips through must never land in this user's local row.
            const RemoteRow* last = nullptr;
            for (const auto& row : rows) {
              auto id = row.find(kKeyColumn);
              if (id != row.end() && id->is_string() && id->get<std::string>() == userId)
                last = &row;
            }
            // A batch with no row of this user gives no event; when several rows match, only the
            // last one is parsed.
            if (!last) return;
            try {
              models->add(UserSettingsModel::fromJson(*last));
            } catch (...) {
              // A row that fails to parse becomes an error event on the models stream; the watch
              // itself is not cancelled.
              models->addError(std::current_exception());
            }
          },
          [models](std::exception_ptr e) { models->addError(e); });
    }
    return models_.stream();
  }

  QCoro::Task<void> cancel() override {
    if (listening_) listener_.cancel();
    models_.close();
    co_return;
  }

 private:
  static constexpr const char* kKeyColumn = SupabaseSettingsRemoteDataSource::kKeyColumn;
  foundation::Stream<RemoteRows> watch_;
  std::string userId_;
  foundation::StreamController<UserSettingsModel> models_;
  // Declared after models_ so that it is cancelled before models_ goes.
  foundation::Subscription listener_;
  bool listening_ = false;
};

}  // namespace

SupabaseSettingsRemoteDataSource::SupabaseSettingsRemoteDataSource(
    std::shared_ptr<RemoteSyncClient> client)
    : client_(std::move(client)) {}

QCoro::Task<std::optional<UserSettingsModel>> SupabaseSettingsRemoteDataSource::fetchSettings(
    std::string userId) {
  std::exception_ptr error;
  std::optional<UserSettingsModel> model;
  try {
    // Asks for at most one matching row; an empty result means the user has no backend row and
    // gives nothing.
    auto request = client_->fetch(kTable, RemoteFilters{{kKeyColumn, userId}}, 1);
    RemoteRows rows = co_await std::move(request);
    if (!rows.empty()) model = UserSettingsModel::fromJson(rows.front());
  } catch (...) {
    error = std::current_exception();
  }
  if (error) throw NetworkException("Failed to fetch settings: " + failureText(error));
  co_return model;
}

QCoro::Task<void> SupabaseSettingsRemoteDataSource::upsertSettings(foundation::Json settings) {
  std::exception_ptr error;
  try {
    auto request = client_->upsert(kTable, std::move(settings), kKeyColumn);
    co_await std::move(request);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) throw NetworkException("Failed to upsert settings: " + failureText(error));
}

QCoro::Task<std::shared_ptr<SettingsRemoteSubscription>>
SupabaseSettingsRemoteDataSource::subscribeSettings(std::string userId) {
  // The watch is filtered by user_id and keyed by that column; the subscription repeats the user
  // check on each row it gets.
  auto watch = client_->watch(kTable, RemoteFilters{{kKeyColumn, userId}}, kKeyColumn);
  co_return std::make_shared<SupabaseSettingsRemoteSubscription>(std::move(watch),
                                                                 std::move(userId));
}

}  // namespace corvane
