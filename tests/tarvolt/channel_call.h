#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "engine/channels/method_channel.h"
#include "engine/codec/platform_exception.h"
#include "foundation/async/event_loop.h"

namespace host_test {

// What a method call came back with, errors included.
struct Outcome {
  std::optional<engine::EncodableValue> value;
  std::string code;  // error code; "notImplemented" for the marker
  std::optional<std::string> message;
  engine::EncodableValue details;
};

inline QCoro::Task<Outcome> callAsync(engine::MethodChannel channel, std::string method,
                                      engine::EncodableValue arguments) {
  Outcome out;
  try {
    auto call = channel.invokeMethod(std::move(method), std::move(arguments));
    out.value = co_await std::move(call);
  } catch (const engine::PlatformException& e) {
    out.code = e.code();
    out.message = e.message();
    out.details = e.details();
  } catch (const engine::MissingPluginException&) {
    out.code = "notImplemented";
  }
  co_return out;
}

// Calls and runs the event loop until the answer is in.
inline Outcome call(engine::BinaryMessenger& libraryEnd, const std::string& channel,
                    const std::string& method, engine::EncodableValue arguments = {}) {
  return foundation::runUntilDone(
      callAsync(engine::MethodChannel(channel, libraryEnd), method, std::move(arguments)));
}

}  // namespace host_test
