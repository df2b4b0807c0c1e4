/*
 * Keeps each user's settings in the local store, which everyone reads, and mirrors signed-in
 * users' saves to the backend. load goes from the local row to the backend row to a fresh record.
 * update writes locally first, then sends to the backend unless the user is anonymous or still
 * awaiting a first successful fetch. refresh lets a fetched backend row replace the local one and
 * falls back to the local row when the fetch fails. watchLocal shares one replaying feed per user
 * with icons filled in, and startRealtime and stopRealtime use a generation counter so only the
 * newest start keeps its subscription.
 */
#include "corvane/features/settings/data/repositories/settings_repository_impl.h"

#include <utility>

#include "corvane/core/domain/user.h"
#include "corvane/core/errors/exceptions.h"
#include "corvane/core/observability/observability.h"
#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog("settings", "SettingsRepository");
const foundation::Log kUnnamedLog = foundation::Log::unnamed("settings");

// Compares against User::kAnonymousId; records with that id never reach the backend.
bool isAnonymous(const std::string& userId) { return userId == User::kAnonymousId; }

// Rethrows the stored exception only to test its type; the exception_ptr itself is left as it was,
// so the caller can still rethrow it.
bool isNetworkException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const NetworkException&) {
    return true;
  } catch (...) {
    return false;
  }
}

std::optional<UserSettings> toEntity(const std::optional<UserSettingsModel>& model) {
  if (!model) return std::nullopt;
  return model->toEntity();
}

// The record as read, with each ignored application's icon taken from the
// icon cache when it has one.
QCoro::Task<std::optional<UserSettings>> withIcons(std::shared_ptr<SourceAppIconService> icons,
                                                   std::optional<UserSettingsModel> model) {
  if (!model) co_return std::nullopt;
  UserSettings settings = model->toEntity();
  if (settings.excludedApps.empty()) co_return settings;
  try {
    std::vector<SourceApp> apps;
    for (const SourceApp& app : settings.excludedApps) {
      SourceApp kept = app;
      try {
        auto lookup = icons->getIcon(app.bundleId);
        // Lookups run one after another in list order, so the result keeps the stored order of the
        // applications.
        auto icon = co_await std::move(lookup);
        if (icon) kept.icon = std::move(icon);
      } catch (...) {
        // A failed lookup keeps the application as stored, without a new icon, and the loop goes
        // on with the next one.
        kept = app;
      }
      apps.push_back(std::move(kept));
    }
    settings = settings.copyWith({.excludedApps = std::move(apps)});
  } catch (...) {
    // The record as read is still worth showing.
  }
  co_return settings;
}

}  // namespace

SettingsRepositoryImpl::SettingsRepositoryImpl(std::shared_ptr<SettingsLocalDataSource> local,
                                               std::shared_ptr<SettingsRemoteDataSource> remote,
                                               std::shared_ptr<SourceAppIconService> icons,
                                               std::shared_ptr<foundation::Clock> clock)
    : local_(std::move(local)),
      remote_(std::move(remote)),
      icons_(std::move(icons)),
      clock_(std::move(clock)) {}

// Only the listener is cancelled here; the subscription's cancel is a coroutine, which a
// destructor cannot await.
SettingsRepositoryImpl::~SettingsRepositoryImpl() { realtimeListener_.cancel(); }

QCoro::Task<UserSettings> SettingsRepositoryImpl::load(std::string userId) {
  auto read = local_->getSettings(userId);
  auto row = co_await std::move(read);
  // An existing local row always wins: no backend call is made, even for a signed-in user.
  if (row) co_return row->toEntity();

  UserSettings fresh = UserSettings::initial(userId, *clock_);
  if (!isAnonymous(userId)) {
    // The first sign-in on this machine: the user may have a backend row from
    // another machine, which the new record must not overwrite.
    std::optional<UserSettingsModel> existing;
    std::exception_ptr fetchError;
    try {
      auto fetch = remote_->fetchSettings(userId);
      existing = co_await std::move(fetch);
    } catch (...) {
      fetchError = std::current_exception();
    }
    if (fetchError) {
      kLog.warning(
          "SettingsRepositoryImpl.load: remote fetch failed, new settings stay local "
          "until the backend has been read: " +
          foundation::errorText(fetchError));
      // Marking the user makes the update below, and any later update, write only locally until
      // refresh gets an answer from the backend.
      awaitingFirstFetch_.insert(userId);
    } else if (existing) {
      // The backend row is copied to the local store as it is and returned; the fresh record is
      // dropped and nothing is sent.
      auto write = local_->upsertSettings(*existing);
      co_await std::move(write);
      co_return existing->toEntity();
    }
  }
  // Reached for anonymous users, when the backend has no row, or when the fetch failed; update
  // decides whether the fresh record is sent.
  auto save = update(fresh);
  co_await std::move(save);
  co_return fresh;
}

QCoro::Task<void> SettingsRepositoryImpl::update(UserSettings settings) {
  UserSettingsModel model;
  std::exception_ptr localError;
  try {
    auto crumb = Observability::breadcrumb("Updating user settings", "update_settings");
    co_await std::move(crumb);
    // updatedAt is overwritten with the clock's current time in UTC, so the caller's own value
    // never reaches the store.
    model = UserSettingsModel::fromEntity(settings.copyWith({.updatedAt = clock_->now().toUtc()}));
    kUnnamedLog.info("SettingsRepositoryImpl.update: updating settings: " + model.toString());
    auto write = local_->upsertSettings(model);
    co_await std::move(write);
  } catch (...) {
    localError = std::current_exception();
  }
  if (localError) {
    // A NetworkException from the local path is passed on unchanged; every other failure is
    // reported and turned into a CacheException.
    if (isNetworkException(localError)) std::rethrow_exception(localError);
    auto report = Observability::captureException(
        localError, std::nullopt,
        foundation::Json{{"operation", "update_settings"}, {"userId", settings.userId}});
    co_await std::move(report);
    throw CacheException("Failed to update settings: " + foundation::errorText(localError));
  }

  if (isAnonymous(settings.userId)) co_return;
  if (awaitingFirstFetch_.count(settings.userId)) {
    kLog.info("SettingsRepositoryImpl.update: kept local until the backend row has been read");
    co_return;
  }
  // Only reached after the local write succeeded, so a backend failure never loses the save.
  auto send = sendToBackend(std::move(model));
  co_await std::move(send);
}

// A failed upsert is logged with the model's text and reported but not rethrown, so update and
// refresh still complete normally.
QCoro::Task<void> SettingsRepositoryImpl::sendToBackend(UserSettingsModel model) {
  std::exception_ptr error;
  try {
    auto upsert = remote_->upsertSettings(model.toJson());
    co_await std::move(upsert);
  } catch (...) {
    error = std::current_exception();
  }
  if (!error) co_return;
  // The local row holds the save; the backend write is not retried.
  const auto trace = foundation::stackTraceOf(error);
  kLog.error("SettingsRepositoryImpl.update: remote sync failed: " + foundation::errorText(error) +
                 " for settings: " + model.toString(),
             error, trace);
  auto report = Observability::captureException(error, trace,
                                                foundation::Json{{"operation", "update_settings"}});
  co_await std::move(report);
}

QCoro::Task<std::optional<UserSettings>> SettingsRepositoryImpl::refresh(std::string userId) {
  // Anonymous users never touch the backend: refresh is only a local read, and gives nothing when
  // there is no row.
  if (isAnonymous(userId)) {
    auto read = local_->getSettings(userId);
    auto row = co_await std::move(read);
    co_return toEntity(row);
  }

  std::optional<UserSettings> result;
  std::exception_ptr error;
  try {
    auto crumb = Observability::breadcrumb("Refreshing user settings", "refresh_settings");
    co_await std::move(crumb);
    auto fetch = remote_->fetchSettings(userId);
    auto backendRow = co_await std::move(fetch);
    // The mark is cleared as soon as a fetch succeeds, whether or not a backend row came back.
    const bool neverSent = awaitingFirstFetch_.erase(userId) > 0;
    if (backendRow) {
      // The backend row wins, whatever either row's updated_at.
      auto write = local_->upsertSettings(*backendRow);
      co_await std::move(write);
      result = backendRow->toEntity();
    } else {
      auto read = local_->getSettings(userId);
      auto localRow = co_await std::move(read);
      // The local record is sent only when its first send was held back; otherwise an empty
      // backend stays empty.
      if (localRow && neverSent) {
        auto send = sendToBackend(*localRow);
        co_await std::move(send);
      }
      result = toEntity(localRow);
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (!error) co_return result;

  const auto trace = foundation::stackTraceOf(error);
  kUnnamedLog.error(
      "SettingsRepositoryImpl.refresh: remote fetch failed: " + foundation::errorText(error), error,
      trace);
  auto report = Observability::captureException(
      error, trace, foundation::Json{{"operation", "refresh_settings"}});
  co_await std::move(report);
  auto read = local_->getSettings(userId);
  auto localRow = co_await std::move(read);
  // With no local row to fall back on, the original fetch error reaches the caller; otherwise the
  // local row is returned instead.
  if (!localRow) std::rethrow_exception(error);
  co_return localRow->toEntity();
}

foundation::Stream<std::optional<UserSettings>> SettingsRepositoryImpl::watchLocal(
    std::string userId) {
  // operator[] creates the slot on first use and feeds are never erased, so one feed per user id
  // lives as long as the repository, and the raw pointer below stays valid.
  auto& feed = feeds_[userId];
  if (!feed) {
    feed = std::make_unique<LocalFeed>();
    LocalFeed* f = feed.get();
    // Kept following after its listeners leave, so a listener that comes back
    // is replayed the current row, not a stale one.
    f->out.setOnListen([this, f, userId]() {
      // Starts the database watch only when none is active; later listeners are served the
      // replayed value of the feed already running.
      if (f->upstream.isActive()) return;
      f->upstream =
          local_->watchSettings(userId)
              .asyncMap([icons = icons_](const std::optional<UserSettingsModel>& model) {
                return withIcons(icons, model);
              })
              .listen([f](const std::optional<UserSettings>& value) { f->out.add(value); },
                      [f](std::exception_ptr e) { f->out.addError(e); });
    });
  }
  return feed->out.stream();
}

QCoro::Task<void> SettingsRepositoryImpl::startRealtime(std::string userId) {
  auto stop = stopRealtime();
  co_await std::move(stop);
  if (isAnonymous(userId)) co_return;

  // Taken after the stop, so the check after the await below sees any stop or start that ran while
  // subscribing.
  const auto generation = ++realtimeGeneration_;
  auto subscribe = remote_->subscribeSettings(userId);
  auto subscription = co_await std::move(subscribe);
  if (generation != realtimeGeneration_) {
    // A newer start or a stop ran meanwhile: only the newest user is followed.
    auto cancel = subscription->cancel();
    co_await std::move(cancel);
    co_return;
  }
  subscription_ = subscription;
  auto local = local_;
  realtimeListener_ = subscription->stream().listen(
      [local](const UserSettingsModel& model) {
        kUnnamedLog.info("SettingsRepositoryImpl.startRealtime: received remote update: " +
                         model.toString());
        // Each row is written as it arrives; a failed write is logged and
        // reported and the listening goes on.
        foundation::detach(local->upsertSettings(model),
                           "SettingsRepositoryImpl.startRealtime: local write of a remote update",
                           "SettingsRepository");
      },
      [](std::exception_ptr e) {
        kUnnamedLog.error("SettingsRepositoryImpl.startRealtime: remote subscription error", e,
                          foundation::stackTraceOf(e));
      });
}

QCoro::Task<void> SettingsRepositoryImpl::stopRealtime() {
  // Bumped before any await, so a startRealtime still waiting on subscribeSettings cancels its own
  // subscription.
  ++realtimeGeneration_;
  realtimeListener_.cancel();
  // std::exchange clears the member before the await, so a second stop running at the same time
  // finds nothing to cancel.
  if (auto subscription = std::exchange(subscription_, nullptr)) {
    auto cancel = subscription->cancel();
    co_await std::move(cancel);
  }
}

}  // namespace corvane
