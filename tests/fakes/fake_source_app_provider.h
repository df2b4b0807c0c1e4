#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "corvane/core/platform/source_app/source_app_provider.h"
#include "foundation/async/clock.h"

namespace test_fakes {

// Answers the scripted application, after a delay on the given clock when set.
class FakeSourceAppProvider : public corvane::SourceAppProvider {
 public:
  std::optional<corvane::SourceApp> app;
  std::optional<std::string> error;
  foundation::Duration delay{0};
  std::shared_ptr<foundation::Clock> clock;
  int calls = 0;

  QCoro::Task<std::optional<corvane::SourceApp>> getFrontmostApp() override {
    ++calls;
    // Copied before the wait: a later script change must not alter this answer.
    auto answer = app;
    auto failure = error;
    if (clock && delay.count() > 0) {
      auto wait = clock->delay(delay);
      co_await std::move(wait);
    }
    if (failure) throw std::runtime_error(*failure);
    co_return answer;
  }
};

}  // namespace test_fakes
