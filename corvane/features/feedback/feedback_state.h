#pragma once

namespace corvane {

// Whether the feedback form has been asked for and not yet opened. Not persisted.
struct FeedbackState {
  bool requested = false;

  bool operator==(const FeedbackState&) const = default;
};

}  // namespace corvane
