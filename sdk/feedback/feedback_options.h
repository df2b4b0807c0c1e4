#pragma once

#include <string>

namespace sdk {

// The feedback project; the secret only ever goes into the request header. A value: any thread.
struct FeedbackOptions {
  std::string endpoint;
  std::string projectId;
  std::string secret;
  std::string environment = "prod";

  static FeedbackOptions fromBuildSettings();
};

enum class FeedbackBrightness { light, dark };

}  // namespace sdk
