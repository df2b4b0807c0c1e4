#pragma once

#include <string>

#include "engine/codec/encodable_value.h"
#include "foundation/export.h"

namespace engine {

// A call on a method channel: the method's name and its arguments (null for none).
struct TARVOLT_ENGINE_EXPORT MethodCall {
  std::string method;
  EncodableValue arguments;

  friend bool operator==(const MethodCall&, const MethodCall&) = default;
};

}  // namespace engine
