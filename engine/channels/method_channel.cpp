/*
 * Carries method calls in both directions over a named messenger channel. invokeOn encodes an
 * outgoing call, awaits the raw reply and decodes its envelope. dispatch decodes an incoming
 * message and runs the registered handler with a MethodResult. If the handler throws, dispatch
 * turns the exception into a reply, unless the handler had already answered.
 */
#include "engine/channels/method_channel.h"

#include "engine/codec/platform_exception.h"
#include "engine/engine.h"
#include "foundation/log/log.h"

namespace engine {

namespace {

// Takes everything by value: the channel object may be gone before the reply.
QCoro::Task<EncodableValue> invokeOn(BinaryMessenger& messenger, const MethodCodec& codec,
                                     std::string channel, std::string method,
                                     EncodableValue arguments) {
  std::optional<QByteArray> message =
      codec.encodeMethodCall(MethodCall{method, std::move(arguments)});
  auto pending = messenger.send(channel, std::move(message));
  std::optional<QByteArray> reply = co_await std::move(pending);
  // A missing or empty reply is taken to mean that nothing handles the method on the other side,
  // and it is reported as MissingPluginException.
  if (!reply || reply->isEmpty()) throw MissingPluginException(method, channel);
  co_return codec.decodeEnvelope(*reply);
}

void dispatch(const std::string& channel, const MethodCodec& codec,
              const MethodCallHandler& handler, const std::optional<QByteArray>& message,
              const BinaryReply& reply) {
  const foundation::Log log("MethodChannel");
  MethodCall call;
  try {
    call = codec.decodeMethodCall(message.value_or(QByteArray()));
  } catch (...) {
    // Left unanswered: the sender gets the empty reply.
    log.error("Unable to decode a method call on " + channel, std::current_exception());
    return;
  }
  try {
    handler(call, std::make_unique<MethodResult>(reply, codec));
  } catch (const PlatformException& e) {
    // The check comes first because the handler may answer and then throw. A MethodResult may
    // answer only once.
    if (!reply.hasReplied()) MethodResult(reply, codec).error(e.code(), e.message(), e.details());
  } catch (const MissingPluginException&) {
    // Replies with no payload, the same not-implemented answer that MethodResult::notImplemented
    // sends.
    if (!reply.hasReplied()) reply(std::nullopt);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    log.error("Handling " + call.method + " on " + channel + " failed", error);
    if (!reply.hasReplied())
      MethodResult(reply, codec).error("error", foundation::errorText(error));
  }
}

}  // namespace

MethodChannel::MethodChannel(std::string name)
    : MethodChannel(std::move(name), Engine::instance().libraryMessenger()) {}

MethodChannel::MethodChannel(std::string name, BinaryMessenger& messenger, const MethodCodec& codec)
    : name_(std::move(name)), messenger_(messenger), codec_(codec) {}

QCoro::Task<EncodableValue> MethodChannel::invokeMethod(std::string method,
                                                        EncodableValue arguments) const {
  return invokeOn(messenger_, codec_, name_, std::move(method), std::move(arguments));
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const {
  if (!handler) {
    messenger_.setMessageHandler(name_, nullptr);
    return;
  }
  // The lambda copies the name and the handler but keeps only a pointer to the codec. It therefore
  // still works after this channel object is gone, as long as the codec outlives it.
  messenger_.setMessageHandler(name_,
                               [channel = name_, codec = &codec_, handler = std::move(handler)](
                                   std::optional<QByteArray> message, BinaryReply reply) {
                                 dispatch(channel, *codec, handler, message, reply);
                               });
}

}  // namespace engine
