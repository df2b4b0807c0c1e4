/*
 * Opens the feedback form through the client found above a given view, and keeps a JSON object of
 * metadata. On each show, that object's "userId" and "userEmail" become the form's user
 * properties. setMetadata merges keys into the object and clearMetadata empties it, so later shows
 * see the latest state. Every operation catches its own failures and logs them, and none throws to
 * its caller.
 */
#include "corvane/core/feedback/wiredash_feedback_service.h"

#include <QDebug>
#include <optional>
#include <string>

#include "corvane/core/widgets/toast_overlay.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "sdk/feedback/feedback_controller.h"

namespace corvane {

using foundation::Json;

namespace {

const foundation::Log kLog("feedback", WiredashFeedbackService::kLoggerName);

// An absent key and a JSON null both give nullopt. Any other value that is not text throws, and
// show() turns that into a logged error without opening the form.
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

}  // namespace

// An argument that is not an object is replaced by an empty object. This keeps metadata_ an
// object, which textOrNothing's find and setMetadata's key assignment expect.
WiredashFeedbackService::WiredashFeedbackService(Json metadata,
                                                 std::shared_ptr<foundation::Clock> clock)
    : metadata_(metadata.is_object() ? std::move(metadata) : Json::object()),
      clock_(std::move(clock)) {}

QCoro::Task<void> WiredashFeedbackService::show(QWidget* context) {
  try {
    auto* controller = sdk::FeedbackController::of(context);
    if (controller == nullptr) {
      throw foundation::StateError("No feedback client above the given view");
    }
    if (!controller->isEnabled()) {
      // A build without the feedback service: opening nothing would look like a fault.
      Toast toast;
      toast.title = QString::fromLatin1(kUnavailable);
      toast.kind = ToastKind::info;
      toast.displayTime = std::chrono::seconds(5);
      ToastOverlay::show(context, toast, clock_);
      co_return;
    }
    // With empty metadata, setUserProperties is not called at all.
    if (!metadata_.empty()) {
      controller->setUserProperties(textOrNothing(metadata_, "userId"),
                                    textOrNothing(metadata_, "userEmail"));
    }
    auto opening = controller->show();
    // Awaited inside the try, so a failure while the form opens is also logged rather than thrown.
    co_await std::move(opening);
  } catch (...) {
    const auto error = std::current_exception();
    kLog.error("Feedback error showing UI: " + foundation::errorText(error), error);
  }
}

QCoro::Task<void> WiredashFeedbackService::setMetadata(Json metadata) {
  try {
    if (!metadata.is_object()) throw foundation::Exception("The metadata is not a map");
    std::string keys;
    // Each key overwrites or adds, and keys missing from the argument keep their earlier values.
    // For example, {"userId":"a"} followed by {"userEmail":"b"} leaves both keys set.
    for (const auto& [key, value] : metadata.items()) {
      metadata_[key] = value;
      keys += (keys.empty() ? "" : ", ") + key;
    }
    // The keys alone: the values are the user's id and e-mail.
    debugPrint("Feedback: metadata set: " + keys);
  } catch (...) {
    // Unlike show and clearMetadata, this failure goes only to the debug console, not to the log.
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
