#pragma once

#include <qcoro/qcorotask.h>

namespace corvane {

// Turns a value into its encoded form and back.
template <typename Value, typename Encoded>
class CacheSerializer {
 public:
  virtual ~CacheSerializer() = default;
  virtual QCoro::Task<Encoded> serialize(Value value) = 0;
  virtual QCoro::Task<Value> deserialize(Encoded encoded) = 0;
};

}  // namespace corvane
