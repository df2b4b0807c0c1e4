#pragma once

#include "engine/codec/encodable_value.h"

namespace corvane {

// A reply expected to be a boolean: null reads as false, anything else but a
// boolean is an error.
bool boolReply(const engine::EncodableValue& reply);

}  // namespace corvane
