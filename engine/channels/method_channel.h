#pragma once

#include <functional>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "engine/channels/method_result.h"
#include "engine/codec/method_call.h"
#include "engine/codec/standard_method_codec.h"
#include "engine/messenger/binary_messenger.h"
#include "foundation/export.h"

namespace engine {

using MethodCallHandler =
    std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

// A named channel of method calls over a messenger. The channel object is only
// a name: a handler it sets stays registered on the messenger after it is gone.
// Messenger and codec must outlive every use. UI thread only.
class TARVOLT_ENGINE_EXPORT MethodChannel {
 public:
  // On the engine's library-side messenger.
  explicit MethodChannel(std::string name);
  MethodChannel(std::string name, BinaryMessenger& messenger,
                const MethodCodec& codec = StandardMethodCodec::instance());

  const std::string& name() const { return name_; }
  BinaryMessenger& messenger() const { return messenger_; }

  // The success value. Throws PlatformException for an error reply and
  // MissingPluginException when nobody implements the method.
  QCoro::Task<EncodableValue> invokeMethod(std::string method, EncodableValue arguments = {}) const;

  // Answers calls arriving on this channel; an empty handler removes it. A
  // handler that throws answers with an error: a PlatformException's own code,
  // "error" for anything else; MissingPluginException answers not-implemented.
  void setMethodCallHandler(MethodCallHandler handler) const;

 private:
  std::string name_;
  BinaryMessenger& messenger_;
  const MethodCodec& codec_;
};

}  // namespace engine
