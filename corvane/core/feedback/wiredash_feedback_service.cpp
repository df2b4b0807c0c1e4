#include "corvane/core/feedback/wiredash_feedback_service.h"

#include <QDebug>
#include <optional>
#include <string>

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "sdk/feedback/feedback_controller.h"

namespace corvane {

using foundation::Json;

namespace {

const foundation::Log kLog("feedback", WiredashFeedbackService::kLoggerName);

std::optional<std::string> textOrNothing(const Json& metadata, const char* key) {
  auto it = metadata.find(key);
  if (it == metadata.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    throw foundation::Exception(std::string("The metadata value \"") + key + "\" is not text");
  }
  return it->get<std::string>();
}

// The debug console, apart from the developer log.
void debugPrint(const std::string& text) { qDebug().noquote() << QString::fromStdString(text); }

std::string dump(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

WiredashFeedbackService::WiredashFeedbackService(Json metadata)
    : metadata_(metadata.is_object() ? std::move(metadata) : Json::object()) {}

QCoro::Task<void> WiredashFeedbackService::show(QWidget* context) {
  try {
    auto* controller = sdk::FeedbackController::of(context);
    if (controller == nullptr) {
      throw foundation::StateError("No feedback client above the given view");
    }
    if (!metadata_.empty()) {
      controller->setUserProperties(textOrNothing(metadata_, "userId"),
                                    textOrNothing(metadata_, "userEmail"));
    }
    auto opening = controller->show();
    co_await std::move(opening);
  } catch (...) {
    const auto error = std::current_exception();
    kLog.error("Feedback error showing UI: " + foundation::errorText(error), error);
  }
}

QCoro::Task<void> WiredashFeedbackService::setMetadata(Json metadata) {
  try {
    if (!metadata.is_object()) throw foundation::Exception("The metadata is not a map");
    for (const auto& [key, value] : metadata.items()) metadata_[key] = value;
    debugPrint("Feedback: metadata set: " + dump(metadata));
  } catch (...) {
    debugPrint("Feedback error setting metadata: " +
               foundation::errorText(std::current_exception()));
  }
  co_return;
}

QCoro::Task<void> WiredashFeedbackService::clearMetadata() {
  try {
    metadata_ = Json::object();
    kLog.info("Feedback: metadata cleared");
  } catch (...) {
    const auto error = std::current_exception();
    kLog.error("Feedback error clearing metadata: " + foundation::errorText(error), error);
  }
  co_return;
}

}  // namespace corvane
