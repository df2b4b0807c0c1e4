#pragma once

#include <optional>
#include <string>

#include "engine/codec/encodable_value.h"
#include "engine/codec/method_codec.h"
#include "engine/messenger/binary_reply.h"
#include "foundation/export.h"

namespace engine {

// The answer to one method call; answer once. Dropped unanswered, it answers
// not-implemented.
class TARVOLT_ENGINE_EXPORT MethodResult {
 public:
  // codec must outlive the result.
  MethodResult(BinaryReply reply, const MethodCodec& codec)
      : reply_(std::move(reply)), codec_(codec) {}
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;

  // Encoding happens first: a value the codec refuses throws and leaves the call unanswered.
  void success(const EncodableValue& value = {});
  void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
             const EncodableValue& details = {});
  void notImplemented();

  bool hasReplied() const { return reply_.hasReplied(); }

 private:
  BinaryReply reply_;
  const MethodCodec& codec_;
};

}  // namespace engine
