/*
 * Shared fixture for the history tests: fake collaborators, all on one fake clock fixed at a set
 * UTC time. The constructor installs in-memory hydrated storage and a recording analytics service
 * process-wide. The destructor drains the pool and events before removing them. settle() runs
 * queued work between steps, and text() builds a capture hashed as the clipboard manager hashes
 * one.
 */
#pragma once

#include <QThreadPool>
#include <memory>

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/retention_tracker.h"
#include "corvane/core/clipboard_manager/clipboard_data_hash_ext.h"
#include "corvane/core/observability/observability.h"
#include "foundation/async/clock.h"
#include "foundation/async/event_loop.h"
#include "foundation/bloc/hydrated_storage.h"
#include "tests/fakes/fake_auth_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_settings_repository.h"
#include "tests/fakes/history_fakes.h"
#include "tests/fakes/memory_secure_storage.h"
#include "tests/fakes/recording_observability_service.h"

namespace history_test {

// The collaborators of the history state holders, all fakes, with the
// process-wide facades and the state store pointed at recorders.
struct HistoryFixture {
  // The one clock shared by settings, the retention tracker and the test helpers, so advancing it
  // moves them all.
  std::shared_ptr<foundation::FakeClock> clock =
      std::make_shared<foundation::FakeClock>(foundation::DateTime::utc(2025, 3, 1, 12));
  std::shared_ptr<test_fakes::FakeSettingsRepository> settings =
      std::make_shared<test_fakes::FakeSettingsRepository>(clock);
  std::shared_ptr<test_fakes::FakeAuthRepository> auth =
      std::make_shared<test_fakes::FakeAuthRepository>();
  std::shared_ptr<test_fakes::FakeClipboardManager> manager =
      std::make_shared<test_fakes::FakeClipboardManager>();
  std::shared_ptr<test_fakes::FakeLocalClipboardRepository> store =
      std::make_shared<test_fakes::FakeLocalClipboardRepository>();
  std::shared_ptr<test_fakes::FakeOutbox> outbox = std::make_shared<test_fakes::FakeOutbox>();
  std::shared_ptr<test_fakes::FakeCleanupService> cleanup =
      std::make_shared<test_fakes::FakeCleanupService>();
  std::shared_ptr<test_support::MemorySecureStorage> secure =
      std::make_shared<test_support::MemorySecureStorage>();
  std::shared_ptr<corvane::RetentionTracker> tracker =
      std::make_shared<corvane::RetentionTracker>(secure, clock);
  std::shared_ptr<test_fakes::FakeDeviceIdProvider> deviceId =
      std::make_shared<test_fakes::FakeDeviceIdProvider>();
  std::shared_ptr<test_fakes::RecordingAnalytics> analytics =
      std::make_shared<test_fakes::RecordingAnalytics>();
  // Records the reports and breadcrumbs that tests query by name.
  test_fakes::ScopedObservability observability;
  std::shared_ptr<foundation::InMemoryHydratedStorage> storage =
      std::make_shared<foundation::InMemoryHydratedStorage>();

  // The base constructor body runs before a derived fixture's members are built, so a cubit built
  // there already finds this storage and analytics service.
  HistoryFixture() {
    foundation::setHydratedStorage(storage);
    corvane::Analytics::setService(analytics);
  }
  // Drains pool work and queued events first, so late work still runs against the recorders rather
  // than after they are removed.
  ~HistoryFixture() {
    QThreadPool::globalInstance()->waitForDone();
    foundation::flushEvents();
    corvane::Analytics::setService(nullptr);
    foundation::setHydratedStorage(nullptr);
  }

  // Queued events, resumed tasks and pool work have all run.
  static void settle() {
    // A fixed four rounds, each letting resumed tasks queue more work. Anything needing more
    // rounds will not have run yet.
    for (int i = 0; i < 4; ++i) {
      QThreadPool::globalInstance()->waitForDone();
      foundation::flushEvents();
    }
  }

  // Defaults to the anonymous user, and uses the fixture's clock for the initial settings.
  corvane::UserSettings userSettings(const std::string& userId = "anonymous") const {
    return corvane::UserSettings::initial(userId, *clock);
  }

  // A text capture, hashed as the clipboard manager hashes it.
  corvane::ClipboardData text(const std::string& content,
                              std::optional<std::string> bundleId = std::nullopt) const {
    corvane::ClipboardData d;
    d.content = content;
    d.type = corvane::ClipboardContentType::text;
    d.timestamp = clock->now();
    // Adds source-app metadata only when a bundle id is given, with a name built from it.
    if (bundleId)
      d.metadata = foundation::Json{
          {"source_app", {{"bundle_id", *bundleId}, {"name", "App " + *bundleId}}}};
    // Computed last, after every field it might read has been set.
    d.contentHash = corvane::computedContentHash(d);
    return d;
  }
};

}  // namespace history_test
