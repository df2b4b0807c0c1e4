/*
 * Keeps settings rows in memory per user: getSettings reads rows, and upsertSettings stores a row,
 * logs it and adds it to the user's replay controller, which watchSettings listens on. The
 * controller is created on first need and seeded with the row present at that moment, or with
 * nothing.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvane/features/settings/data/datasources/settings_local_data_source.h"
#include "foundation/stream/stream_controller.h"

namespace test_fakes {

// Settings rows in memory. A watch gives the current row first and then every
// write, as the database's watch query does.
class FakeSettingsLocalDataSource : public corvane::SettingsLocalDataSource {
 public:
  std::map<std::string, corvane::UserSettingsModel> rows;
  // Every write, in order.
  std::vector<corvane::UserSettingsModel> writes;
  // Thrown before anything is logged, stored or emitted.
  std::optional<std::string> upsertError;
  int reads = 0;
  // Listeners that started a database watch, per user.
  std::map<std::string, int> watchStarts;

  void failWatch(const std::string& userId, const std::string& message) {
    controller(userId).addError(std::make_exception_ptr(std::runtime_error(message)));
  }

  QCoro::Task<std::optional<corvane::UserSettingsModel>> getSettings(std::string userId) override {
    ++reads;
    auto it = rows.find(userId);
    if (it == rows.end()) co_return std::nullopt;
    corvane::UserSettingsModel row = it->second;  // co_return would move from the map
    co_return row;
  }

  foundation::Stream<std::optional<corvane::UserSettingsModel>> watchSettings(
      std::string userId) override {
    auto source = controller(userId).stream();
    // A raw pointer to the member, so the stream must not be listened to after the fake is
    // destroyed.
    auto* starts = &watchStarts;
    return foundation::Stream<std::optional<corvane::UserSettingsModel>>(
        [source, starts,
         userId](foundation::Observer<std::optional<corvane::UserSettingsModel>> o) {
          // Counts each listen, not each watchSettings call.
          ++(*starts)[userId];
          return source.listen(std::move(o));
        });
  }

  QCoro::Task<void> upsertSettings(corvane::UserSettingsModel model) override {
    if (upsertError) throw std::runtime_error(*upsertError);
    writes.push_back(model);
    rows[model.userId] = model;
    controller(model.userId).add(model);
    co_return;
  }

 private:
  using Controller = foundation::ReplayStreamController<std::optional<corvane::UserSettingsModel>>;
  Controller& controller(const std::string& userId) {
    auto& c = streams_[userId];
    if (!c) {
      // The seed is chosen once; later direct changes to rows never reach the controller, only
      // upsertSettings does.
      auto it = rows.find(userId);
      c = it == rows.end() ? std::make_unique<Controller>(std::nullopt)
                           : std::make_unique<Controller>(it->second);
    }
    return *c;
  }
  std::map<std::string, std::unique_ptr<Controller>> streams_;
};

}  // namespace test_fakes
