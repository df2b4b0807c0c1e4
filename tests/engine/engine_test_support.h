#pragma once

#include <exception>
#include <optional>
#include <ostream>
#include <string>

#include <qcoro/qcorotask.h>
#include <QByteArray>

#include "engine/codec/encodable_value.h"
#include "foundation/async/event_loop.h"

namespace engine {
// Readable values in gtest failure messages.
inline void PrintTo(const EncodableValue& v, std::ostream* os) {
  *os << typeName(v.type()) << " " << v.toString();
}
}  // namespace engine

// Hex with optional spaces: "0c 02 07".
inline QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }
inline std::string toHex(const QByteArray& bytes) { return bytes.toHex(' ').toStdString(); }

namespace detail {
template <typename T>
struct Settled {
  std::optional<T> value;
  std::exception_ptr error;
};
template <typename T>
QCoro::Task<Settled<T>> settle(QCoro::Task<T> task) {
  Settled<T> settled;
  try {
    T value = co_await std::move(task);
    settled.value = std::move(value);
  } catch (...) {
    settled.error = std::current_exception();
  }
  co_return settled;
}
}  // namespace detail

// Like foundation::runUntilDone, but also returns when the task throws: the
// loop QCoro's waitFor runs never ends for a task that fails.
template <typename T>
T await(QCoro::Task<T>&& task) {
  detail::Settled<T> settled = foundation::runUntilDone(detail::settle(std::move(task)));
  if (settled.error) std::rethrow_exception(settled.error);
  return std::move(*settled.value);
}
