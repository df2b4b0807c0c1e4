/*
 * Reads a platform channel's reply as a boolean: a null reply means false and any other
 * non-boolean type throws.
 */
#include "corvane/core/platform/channel_replies.h"

#include "foundation/errors/exception.h"

namespace corvane {

bool boolReply(const engine::EncodableValue& reply) {
  if (reply.isNull()) return false;
  if (!reply.isBool())
    throw foundation::Exception("Expected a boolean reply, got " + reply.toString());
  return reply.asBool();
}

}  // namespace corvane
