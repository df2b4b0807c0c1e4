/*
 * Asks the host over a platform method channel: both public methods go through ask, which awaits
 * the reply and reads it as a bool. Any exception, whether from the call or from reading the
 * reply, is logged with its text and stack trace and becomes false, so callers get an answer and
 * never a failure.
 */
#include "corvane/features/accessibility/data/method_channel_accessibility_data_source.h"

#include "corvane/core/platform/channel_replies.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

// One logger per operation, so each error line names the method that failed.
const foundation::Log kCheckLog("accessibility",
                                "MethodChannelAccessibilityDataSource.checkPermission");
const foundation::Log kRequestLog("accessibility",
                                  "MethodChannelAccessibilityDataSource.requestPermission");

}  // namespace

MethodChannelAccessibilityDataSource::MethodChannelAccessibilityDataSource()
    : channel_("tarvolt/accessibility") {}

MethodChannelAccessibilityDataSource::MethodChannelAccessibilityDataSource(
    engine::BinaryMessenger& messenger)
    : channel_("tarvolt/accessibility", messenger) {}

QCoro::Task<bool> MethodChannelAccessibilityDataSource::checkPermission() {
  return ask("checkAccessibility", "Error checking accessibility permission: ", kCheckLog);
}

QCoro::Task<bool> MethodChannelAccessibilityDataSource::requestPermission() {
  return ask("requestAccessibility", "Error requesting accessibility permission: ", kRequestLog);
}

// Arguments are taken by value so they stay alive in the coroutine frame across the await.
QCoro::Task<bool> MethodChannelAccessibilityDataSource::ask(std::string method,
                                                            std::string failureText,
                                                            foundation::Log log) {
  try {
    auto call = channel_.invokeMethod(std::move(method));
    const engine::EncodableValue reply = co_await std::move(call);
    co_return boolReply(reply);
  } catch (...) {
    auto e = std::current_exception();
    log.error(failureText + foundation::errorText(e), e, foundation::stackTraceOf(e));
    co_return false;
  }
}

}  // namespace corvane
