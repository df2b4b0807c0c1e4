#pragma once

#include <string>

#include "engine/codec/encodable_value.h"

namespace engine {

// A call on a method channel: the method's name and its arguments (null for none).
struct MethodCall {
  std::string method;
  EncodableValue arguments;

  friend bool operator==(const MethodCall&, const MethodCall&) = default;
};

}  // namespace engine
