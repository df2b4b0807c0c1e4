/*
 * Keeps settings per user in rows, with one replay controller per user fed by put; load, update
 * and the test helper put all store through it, so watchLocal listeners see each stored value.
 * Unlike the local data source, controllers start empty rather than seeded from rows. refresh only
 * reads, and startRealtime and stopRealtime only record.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvane/core/domain/settings_repository.h"
#include "foundation/async/clock.h"
#include "foundation/stream/stream_controller.h"

namespace test_fakes {

// Settings kept in memory per user; `watchLocal` replays like the real one.
class FakeSettingsRepository : public corvane::SettingsRepository {
 public:
  explicit FakeSettingsRepository(std::shared_ptr<foundation::Clock> clock)
      : clock_(std::move(clock)) {}

  std::map<std::string, corvane::UserSettings> rows;
  std::vector<corvane::UserSettings> updates;
  std::optional<std::string> updateError;
  std::vector<std::string> realtimeStarted;
  int realtimeStops = 0;

  // Stores a row and tells the user's listeners, as a local write would.
  void put(const corvane::UserSettings& s) {
    // The row is stored before listeners are told, so a listener that reads rows sees the new
    // value.
    rows[s.userId] = s;
    controller(s.userId).add(s);
  }
  // A settings event that carries nothing.
  void putNothing(const std::string& userId) { controller(userId).add(std::nullopt); }
  // A failure on the user's stream.
  void fail(const std::string& userId, const std::string& error) {
    controller(userId).addError(std::make_exception_ptr(std::runtime_error(error)));
  }

  QCoro::Task<corvane::UserSettings> load(std::string userId) override {
    auto it = rows.find(userId);
    if (it != rows.end()) {
      // A copy: QCoro 0.8 moves from an lvalue named in co_return.
      corvane::UserSettings row = it->second;
      co_return row;
    }
    // For an unknown user, initial settings are made from the clock and stored and emitted through
    // put, so the first load also reaches watchers.
    auto fresh = corvane::UserSettings::initial(userId, *clock_);
    put(fresh);
    co_return fresh;
  }
  QCoro::Task<void> update(corvane::UserSettings settings) override {
    // Thrown before the update is recorded or stored.
    if (updateError) throw std::runtime_error(*updateError);
    updates.push_back(settings);
    put(settings);
    co_return;
  }
  int refreshes = 0;
  // Reads only; it neither creates a row nor emits to listeners.
  QCoro::Task<std::optional<corvane::UserSettings>> refresh(std::string userId) override {
    ++refreshes;
    auto it = rows.find(userId);
    if (it == rows.end()) co_return std::nullopt;
    std::optional<corvane::UserSettings> row = it->second;
    co_return row;
  }
  foundation::Stream<std::optional<corvane::UserSettings>> watchLocal(std::string userId) override {
    return controller(userId).stream();
  }
  QCoro::Task<void> startRealtime(std::string userId) override {
    realtimeStarted.push_back(userId);
    co_return;
  }
  QCoro::Task<void> stopRealtime() override {
    ++realtimeStops;
    co_return;
  }

 private:
  using Controller = foundation::ReplayStreamController<std::optional<corvane::UserSettings>>;
  Controller& controller(const std::string& userId) {
    auto& c = streams_[userId];
    // Starts empty, so a listener of a user with no put yet gets nothing until the first event.
    if (!c) c = std::make_unique<Controller>();
    return *c;
  }
  std::shared_ptr<foundation::Clock> clock_;
  std::map<std::string, std::unique_ptr<Controller>> streams_;
};

}  // namespace test_fakes
